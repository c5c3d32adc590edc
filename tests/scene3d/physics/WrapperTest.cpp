// The Bullet wrapper: objects keep their pose through the offset and the
// quaternion order, a contact query reports manifolds with normals towards
// the active object, a ray reports every object nearest first, and a wall
// plane stands only where its face is.
#include "scene3d/physics/AllRayResultCallback.h"
#include "scene3d/physics/Collisionworld.h"
#include "scene3d/physics/IBoxshape.h"
#include "scene3d/physics/IStaticPlaneshape.h"
#include "scene3d/physics/Icollisionshapeobject.h"
#include "scene3d/physics/RayResultCallback.h"

#include "tests/scene3d/physics/PhysicsTestSupport.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <gtest/gtest.h>

#include <memory>

using namespace yake::bulletphyics;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// Tolerance shared by every comparison of floats in these tests.
constexpr float kEps = 1e-4f;

void expectNear(const Vector3& a, const Vector3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Members are destroyed in reverse order, so objects go first, then the shapes they point to, and
// the world last.
class Wrapper : public ::testing::Test {
protected:
    Collisionworld world{-1000, -1000, -1000, 1000, 1000, 1000};
    std::vector<std::unique_ptr<Icollisionshape>> shapes;
    std::vector<std::unique_ptr<Icollisionshapeobject>> objects;

    // Each box gets its own shape, kept in shapes for the life of the fixture. Sleeping is the
    // default state, so only boxes made active take part as the active side of a contact.
    Icollisionshapeobject& givenBox(const std::string& name, const Vector3& at, const Vector3& size,
                                    int state = ISLAND_SLEEPING)
    {
        shapes.emplace_back(new IBoxshape(size.x, size.y, size.z));
        return givenObject(name, *shapes.back(), at, state);
    }
    // The shape, pose and activation state are set before the object joins the world, and the
    // result of the join is checked.
    Icollisionshapeobject& givenObject(const std::string& name, Icollisionshape& shape, const Vector3& at,
                                       int state = ISLAND_SLEEPING)
    {
        objects.emplace_back(new Icollisionshapeobject(name, world));
        Icollisionshapeobject& o = *objects.back();
        o.setShape(&shape);
        o.setPosition(at);
        o.setActivationState(state);
        EXPECT_TRUE(world.addObject(o));
        return o;
    }
    // The ray starts at from and runs along dir for length; hits come back in the order the
    // callback holds them.
    std::vector<IraycollisionInfo> ray(const Vector3& from, const Vector3& dir, float length)
    {
        RayResultCallback cb(world, Ray{from, dir}, length);
        world.rayTest(cb);
        std::vector<IraycollisionInfo> out;
        cb.getResults(out);
        return out;
    }
};

// The Bullet origin must equal offset plus position, while getPosition gives the position without
// the offset.
TEST_F(Wrapper, PositionRoundTripsForAnyOffset)
{
    struct Case { Vector3 offset, position; };
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}},
        {{0, 0.5f, 0}, {-4, 0, 7}},
        {{10, -20, 30}, {0, 0, 0}},
        {{-0.25f, 3, 1e3f}, {123.5f, -8, 0.125f}},
    };
    Icollisionshapeobject& o = givenBox("a", {0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        o.setOffset(c.offset);
        ASSERT_TRUE(o.setPosition(c.position));
        expectNear(o.getPosition(), c.position);
        expectNear(Vector3(o.getBulletObject()->getWorldTransform().getOrigin().x(),
                           o.getBulletObject()->getWorldTransform().getOrigin().y(),
                           o.getBulletObject()->getWorldTransform().getOrigin().z()),
                   c.offset + c.position);
    }
}

TEST_F(Wrapper, OrientationIsWFirstBothWays)
{
    Icollisionshapeobject& o = givenBox("a", {0, 0, 0}, {1, 1, 1});
    // h is the cosine and the sine of 45 degrees, so a w of h with an axis component of h turns 90
    // degrees about that axis.
    const float h = 0.70710678f;
    struct Case { Quaternion q; btVector3 xAxisTo; };
    // Quaternions are written w first; turning 90 degrees about y carries the x axis to -z.
    const Case cases[] = {
        {{1, 0, 0, 0}, {1, 0, 0}},
        {{h, 0, h, 0}, {0, 0, -1}},  // 90 degrees about y
        {{h, 0, 0, h}, {0, 1, 0}},   // 90 degrees about z
        {{0, 0, 1, 0}, {-1, 0, 0}},  // 180 degrees about y
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(o.setOrientation(c.q));
        const Quaternion back = o.getOrientation();
        const float sign = back.dot(c.q) < 0 ? -1.0f : 1.0f; // q and -q are one rotation
        EXPECT_NEAR(back.w * sign, c.q.w, kEps);
        EXPECT_NEAR(back.x * sign, c.q.x, kEps);
        EXPECT_NEAR(back.y * sign, c.q.y, kEps);
        EXPECT_NEAR(back.z * sign, c.q.z, kEps);
        // The Bullet basis applied to the x axis shows that Bullet got the same rotation and did
        // not read x as the first component.
        const btVector3 x = o.getBulletObject()->getWorldTransform().getBasis() * btVector3(1, 0, 0);
        EXPECT_NEAR(x.x(), c.xAxisTo.x(), kEps);
        EXPECT_NEAR(x.y(), c.xAxisTo.y(), kEps);
        EXPECT_NEAR(x.z(), c.xAxisTo.z(), kEps);
    }
}

// An all-zero quaternion has no rotation to normalise to; after every refusal the earlier position
// and scale remain.
TEST_F(Wrapper, RefusesPosesThatAreNotFinite)
{
    Icollisionshapeobject& o = givenBox("a", {1, 2, 3}, {1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(o.setPosition({nan, 0, 0}));
    EXPECT_FALSE(o.setPosition({0, inf, 0}));
    EXPECT_FALSE(o.setOrientation({nan, 0, 0, 0}));
    EXPECT_FALSE(o.setOrientation({0, 0, 0, 0}));
    EXPECT_FALSE(o.setShapeScale(1, inf, 1));
    expectNear(o.getPosition(), {1, 2, 3});
    expectNear(o.getShapeScale(), {1, 1, 1});
}

// The ray runs from x = -5 to x = 5. The near box's face at x = -0.5 lies at (-0.5 + 5) / 10 =
// 0.45, and the far box spans 0.1 to 1.1, so its face is at 0.51.
TEST_F(Wrapper, RayThroughTwoOverlappingObjectsHitsBothNearestFirst)
{
    // Added far one first, so order comes from the fractions.
    givenBox("far", {0.6f, 0, 0}, {1, 1, 1});
    givenBox("near", {0, 0, 0}, {1, 1, 1});
    const std::vector<IraycollisionInfo> hits = ray({-5, 0, 0}, {1, 0, 0}, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->getName(), "near");
    EXPECT_EQ(hits[1].object->getName(), "far");
    EXPECT_NEAR(hits[0].hitFraction, 0.45f, kEps);
    EXPECT_NEAR(hits[1].hitFraction, 0.51f, kEps);
    expectNear(hits[0].hitPoint, {-0.5f, 0, 0});
    expectNear(hits[0].hitNormal, {-1, 0, 0});
    // At y = 3 the ray passes above both boxes, which reach only y = 0.5.
    EXPECT_TRUE(ray({-5, 3, 0}, {1, 0, 0}, 10).empty());
}

// Boxes of size 1 centred at 0 and 3 leave a gap of 2 on x.
TEST_F(Wrapper, ContactQueryWithoutOverlapLeavesNoInfo)
{
    givenBox("a", {0, 0, 0}, {1, 1, 1});
    givenBox("b", {3, 0, 0}, {1, 1, 1}, ACTIVE_TAG);
    world.performCollisionDetection();
    EXPECT_TRUE(world.getCollisionInfos().empty());
}

TEST_F(Wrapper, ContactNormalsPointTowardsTheActiveObject)
{
    for (bool secondActive : {true, false}) {
        SCOPED_TRACE(secondActive);
        objects.clear();
        Icollisionshapeobject& a = givenBox("a", {0, 0, 0}, {1, 1, 1}, secondActive ? ISLAND_SLEEPING : ACTIVE_TAG);
        Icollisionshapeobject& b = givenBox("b", {0.9f, 0, 0}, {1, 1, 1}, secondActive ? ACTIVE_TAG : ISLAND_SLEEPING);
        world.performCollisionDetection();
        ASSERT_EQ(world.getCollisionInfos().size(), 1u);
        const IcollisionInfo& info = world.getCollisionInfos()[0];
        ASSERT_FALSE(info.points.empty());
        EXPECT_EQ(info.points.size(), info.normals.size());
        const Icollisionshapeobject* active = secondActive ? &b : &a;
        EXPECT_TRUE(info.objectA == active || info.objectB == active);
        // The active object lies on the +x side when b is active, else on the -x side.
        for (const Vector3& n : info.normals)
            EXPECT_NEAR(n.x, secondActive ? 1.0f : -1.0f, kEps);
    }
}

// Rays start at z = -5 and run 10 along +z, so they meet z = 0 at fraction 0.5. x = 8 lies outside
// -5 to 5, y = 4 lies above 3, and (4.9, 2.9) lies just inside both ranges.
TEST_F(Wrapper, BoundedPlaneStandsOnlyWhereItsFaceIs)
{
    // The face x from -5 to 5, y from 0 to 3 in the plane z = 0.
    IStaticPlaneshape plane({0, 0, 1}, {0, 0, 0});
    plane.setLocalBounds({-5, 0, 0}, {5, 3, 0});
    Icollisionshapeobject& wall = givenObject("wall", plane, {0, 0, 0});

    struct Case { const char* what; Vector3 from; std::size_t hits; };
    const Case rays[] = {
        {"through the face", {0, 1.5f, -5}, 1},
        {"beside the face", {8, 1.5f, -5}, 0},
        {"above the face", {0, 4, -5}, 0},
        {"through its edge region", {4.9f, 2.9f, -5}, 1},
    };
    for (const Case& c : rays) {
        SCOPED_TRACE(c.what);
        const std::vector<IraycollisionInfo> hits = ray(c.from, {0, 0, 1}, 10);
        ASSERT_EQ(hits.size(), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hits[0].hitFraction, 0.5f, kEps);
            EXPECT_NEAR(hits[0].hitPoint.z, 0, kEps);
        }
    }
    // Moved and turned by its object: 90 degrees about y puts it in the plane x = 2.
    wall.setOrientation({0.70710678f, 0, 0.70710678f, 0});
    wall.setPosition({2, 0, 0});
    EXPECT_EQ(ray({-5, 1.5f, 0}, {1, 0, 0}, 10).size(), 1u);
    EXPECT_TRUE(ray({-5, 1.5f, 8}, {1, 0, 0}, 10).empty());

    // A box against the plane's endless extension but beside the face meets nothing.
    Icollisionshapeobject& box = givenBox("box", {2, 1, 9}, {1, 1, 1}, ACTIVE_TAG);
    world.performCollisionDetection();
    EXPECT_TRUE(world.getCollisionInfos().empty());
    (void)box;
}

// The stranger is added straight to the Bullet world with no wrapper. The ray must skip it and
// still report the known box, raising exactly one message box that BoxCatcher answers and records.
TEST_F(Wrapper, HitOnAnObjectWithoutWrapperIsSkippedWithItsBox)
{
    physics_test::BoxCatcher boxes;
    givenBox("known", {3, 0, 0}, {1, 1, 1});
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject stranger;
    stranger.setCollisionShape(&shape);
    world.getBulletWorld()->addCollisionObject(&stranger, 1, 1);
    const std::vector<IraycollisionInfo> hits = ray({-5, 0, 0}, {1, 0, 0}, 10);
    // The stranger lives on the stack, so it leaves the world before the test returns.
    world.getBulletWorld()->removeCollisionObject(&stranger);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object->getName(), "known");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"error,RayResultCallback.cpp line 39"});
}

// Destroying the wrapper must also take its Bullet object out, so that neither count nor ray sees
// it.
TEST_F(Wrapper, ObjectLeavesTheWorldWhenDestroyed)
{
    givenBox("a", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(world.getObjectCount(), 1u);
    objects.clear();
    EXPECT_EQ(world.getObjectCount(), 0u);
    EXPECT_EQ(world.getBulletWorld()->getNumCollisionObjects(), 0);
    EXPECT_TRUE(ray({-5, 0, 0}, {1, 0, 0}, 10).empty());
}

// The collector on its own: sorted by fraction, arrivals kept in order for
// equal fractions of different objects, one hit per object and fraction.
TEST(AllRayResultCallbackTest, InsertsSortedAndKeepsOneHitPerObjectAndFraction)
{
    // The ray runs from the origin to (10, 0, 0), so fraction 0.5 gives a hit point at x = 5.
    AllRayResultCallback collector(btVector3(0, 0, 0), btVector3(10, 0, 0));
    btCollisionObject a, b, c;
    struct Arrival { btCollisionObject* object; btScalar fraction; };
    // The second arrival of a at 0.5 and the one at 0.5000001 are both dropped as the same object
    // and fraction. What remains is b 0.2, a 0.5, c 0.5 in arrival order, then a 0.9.
    const Arrival arrivals[] = {{&a, 0.5f}, {&b, 0.2f}, {&c, 0.5f}, {&a, 0.5f}, {&a, 0.5000001f}, {&a, 0.9f}};
    for (const Arrival& r : arrivals) {
        btCollisionWorld::LocalRayResult result(r.object, nullptr, btVector3(0, 1, 0), r.fraction);
        // Each call returns the fraction it was given, kept or not.
        EXPECT_EQ(collector.addSingleResult(result, true), r.fraction);
    }
    // The closest fraction stays at 1, so Bullet does not shorten the ray and keeps reporting
    // farther hits.
    EXPECT_EQ(collector.m_closestHitFraction, 1);
    const auto& hits = collector.getHits();
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].object, &b);
    EXPECT_EQ(hits[1].object, &a);
    EXPECT_EQ(hits[2].object, &c);
    EXPECT_EQ(hits[3].object, &a);
    EXPECT_NEAR(hits[1].point.x(), 5, kEps);
    // A result without an object returns its fraction but adds no hit.
    btCollisionWorld::LocalRayResult none(nullptr, nullptr, btVector3(0, 1, 0), 0.1f);
    EXPECT_EQ(collector.addSingleResult(none, true), btScalar(0.1f));
    EXPECT_EQ(hits.size(), 4u);
}

} // namespace
