// Quaternions keep w first and rotate like the scene expects (right-handed, y up).
#include "platform/corelane/Point3.h"
#include "platform/corelane/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using yake::math::Point3;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// Compares component by component within 1e-5, because a float quarter turn leaves tiny residues
// where exact zeros are expected.
void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Pi / 2 to float precision, used for quarter turns.
const float kHalfPi = 1.57079632679f;

} // namespace

TEST(Quaternion, StoresWFirst)
{
    // The constructor takes w first, then x, y and z.
    const Quaternion q(0.5f, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.z, 0.3f);
    EXPECT_EQ(Quaternion(), Quaternion::IDENTITY);
}

TEST(Quaternion, RotatesVectorsAboutAxes)
{
    struct Case { Vector3 axis; Vector3 in; Vector3 out; };
    // Quarter turns about each axis follow the right-hand rule. About Y, +X goes to -Z; about X,
    // +Y goes to +Z; about Z, +X goes to +Y.
    const Case cases[] = {
        {Vector3::UNIT_Y, Vector3::UNIT_X, -Vector3::UNIT_Z},
        {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3::UNIT_Z},
        {Vector3::UNIT_Z, Vector3::UNIT_X, Vector3::UNIT_Y},
    };
    for (const auto& c : cases)
        expectNear(Quaternion::fromAngleAxis(kHalfPi, c.axis) * c.in, c.out);
}

TEST(Quaternion, ComposesAndInverts)
{
    const Quaternion a = Quaternion::fromAngleAxis(kHalfPi, Vector3::UNIT_Y);
    const Quaternion b = Quaternion::fromAngleAxis(kHalfPi, Vector3::UNIT_X);
    const Vector3 v(1, 2, 3);
    // A product applies its right-hand factor first, so (a * b) rotating v equals a applied to b's
    // result.
    expectNear((a * b) * v, a * (b * v));
    expectNear(a.inverse() * (a * v), v);
}

TEST(Quaternion, NormaliseOfZeroGivesIdentity)
{
    // An all-zero quaternion normalises to IDENTITY rather than to NaNs, and (2, 0, 0, 0) scales
    // down to w = 1.
    Quaternion q(0, 0, 0, 0);
    q.normalise();
    EXPECT_EQ(q, Quaternion::IDENTITY);
    Quaternion r(2, 0, 0, 0);
    r.normalise();
    EXPECT_EQ(r, Quaternion::IDENTITY);
}

TEST(Vector3, NormaliseKeepsZeroVectorZero)
{
    Vector3 z;
    // normalise returns the length it had. For a zero vector that is 0, and the vector stays zero.
    EXPECT_EQ(z.normalise(), 0.0f);
    EXPECT_EQ(z, Vector3::ZERO);
    // (3, 0, 4) has length 5, so the unit copy is (0.6, 0, 0.8).
    expectNear(Vector3(3, 0, 4).normalisedCopy(), Vector3(0.6f, 0, 0.8f));
    expectNear(Vector3::UNIT_X.crossProduct(Vector3::UNIT_Y), Vector3::UNIT_Z);
}

TEST(Point3, DifferenceIsAVector)
{
    const Point3 a(1, 2, 3), b(4, 6, 3);
    // A point minus a point is a Vector3, and a point plus that vector gives the point back.
    EXPECT_EQ(b - a, Vector3(3, 4, 0));
    EXPECT_EQ(a + Vector3(3, 4, 0), b);
}
