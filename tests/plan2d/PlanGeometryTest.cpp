// Plan geometry: tolerance edges, mitred corners, feet off segments, and
// zero-length input that must not fail.
#include "plan2d/PlanGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectPoint(PlanPoint p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

// Two points are equal when both coordinates differ by less than 0.1. pointGreater compares x
// unless the x values are within that tolerance, then y. For example, 5,0 against 4.95,-3: x
// differs by 0.05, so y decides and 0 > -3.
TEST(PlanGeometry, PointComparisonsUseOpenTolerance)
{
    struct Case
    {
        PlanPoint a, b;
        bool equal, greater;
    } cases[] = {
        {{0, 0}, {0.1f, 0}, false, false},       // exactly 0.1 apart is not equal
        {{0, 0}, {0, -0.1f}, false, true},       // a is greater by y
        {{0, 0}, {0.09f, -0.09f}, true, false},
        {{5, 0}, {4.95f, -3}, false, true},      // x within tolerance, y greater by 3
        {{4.95f, -3}, {5, 0}, false, false},
        {{5.2f, -9}, {5, 0}, false, true},       // x decides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointsEqual(c.a, c.b), c.equal) << c.a.x << "," << c.a.y;
        EXPECT_EQ(pointsDiffer(c.a, c.b), !c.equal);
        EXPECT_EQ(pointGreater(c.a, c.b), c.greater) << c.a.x << "," << c.a.y;
    }
}

// The second direction is a unit vector, so dy is the sine of the angle between the lines. The
// cut-off for parallel lies between 0.0199 and 0.0201, whichever way the second line runs.
TEST(PlanGeometry, LineIntersectionTreatsNearlyParallelLinesAsParallel)
{
    struct Case
    {
        float dy; // second line's unit direction differs by this in y
        bool meets;
    } cases[] = {{0.0199f, false}, {0.0201f, true}, {-0.0199f, false}, {0.5f, true}};
    for (const Case& c : cases) {
        const PlanPoint dir{std::sqrt(1 - c.dy * c.dy), c.dy};
        PlanPoint p;
        EXPECT_EQ(lineIntersection({0, 0}, {100, 0}, {0, 5}, PlanPoint{0, 5} + dir * 100, p), c.meets)
            << c.dy;
        // Opposite directions count the same way.
        EXPECT_EQ(lineIntersection({0, 0}, {100, 0}, PlanPoint{0, 5} + dir * 100, {0, 5}, p), c.meets)
            << c.dy;
    }
    PlanPoint p;
    ASSERT_TRUE(lineIntersection({0, 0}, {100, 0}, {30, -50}, {30, 50}, p));
    expectPoint(p, 30, 0);
}

// Arguments are the two thicknesses, a flag, and the points p0, p1, p2. For the L from 0,0 through
// 100,0 to 100,100, the left offsets of half of 20 meet at 90,10.
TEST(PlanGeometry, OffsetLineIntersectionMitresOrFallsBack)
{
    PlanPoint corner;
    EXPECT_TRUE(offsetLineIntersection(20, 20, 0, {0, 0}, {100, 0}, {100, 100}, corner));
    expectPoint(corner, 90, 10);

    struct Case
    {
        PlanPoint p2;
        int flag;
        PlanPoint expected;
    } cases[] = {
        {{200, 0}, 0, {100, 10}}, // collinear: first wall's offset end
        {{200, 0}, 1, {100, 5}},  // collinear: second wall's offset start
        {{0, 0}, 0, {100, 10}},   // folded back onto p0
    };
    // With no single meeting point (collinear, or folded back), the call returns false and gives
    // an offset end chosen by the flag. Flag 0 gives 100,10, half of the first wall's 20; flag 1
    // gives 100,5, half of the second wall's 10.
    for (const Case& c : cases) {
        EXPECT_FALSE(offsetLineIntersection(20, 10, c.flag, {0, 0}, {100, 0}, c.p2, corner));
        expectPoint(corner, c.expected.x, c.expected.y);
    }
}

// footOnSegment returns 1 when the foot lies on the segment, end points included, and -1 beyond an
// end. There the distance is kFarDistance, not the distance to the nearer end.
TEST(PlanGeometry, FootOnSegmentAndDistance)
{
    struct Case
    {
        PlanPoint p;
        int on;
        float distance;
    } cases[] = {
        {{50, 30}, 1, 30},
        {{0, -7}, 1, 7},              // foot on an end point is on the segment
        {{150, 5}, -1, kFarDistance}, // beyond an end
    };
    for (const Case& c : cases) {
        PlanPoint foot{-1, -1};
        EXPECT_EQ(footOnSegment(c.p, {0, 0}, {100, 0}, foot), c.on);
        if (c.on == 1)
            expectPoint(foot, c.p.x, 0);
        EXPECT_NEAR(distanceToSegment(c.p, {0, 0}, {100, 0}), c.distance, 1e-3f);
    }
}

// Sides are offset by half the thickness to the left of the wall's direction, so along +x they sit
// at y = +10. The cap at the start runs from that side to the other, and the cap at the end runs
// back.
TEST(PlanGeometry, SidesAndCapsOfAWall)
{
    const PlanLine side = wallSideFree(20, {0, 0}, {100, 0});
    expectPoint(side.start, 0, 10);
    expectPoint(side.end, 100, 10);
    const PlanLine cap0 = wallEndCap(20, 0, {0, 0}, {100, 0});
    expectPoint(cap0.start, 0, 10);
    expectPoint(cap0.end, 0, -10);
    const PlanLine cap1 = wallEndCap(20, 1, {0, 0}, {100, 0});
    expectPoint(cap1.start, 100, -10);
    expectPoint(cap1.end, 100, 10);

    // An L of two walls: the first wall's outer and inner sides.
    const PlanLine inner = wallSideJoinedOne(20, 20, 0, {0, 0}, {100, 0}, {100, 100});
    expectPoint(inner.start, 0, 10);
    expectPoint(inner.end, 90, 10);
    const PlanLine outer = wallOtherSideJoinedOne(20, 20, 0, {0, 0}, {100, 0}, {100, 100});
    expectPoint(outer.start, 110, -10);
    expectPoint(outer.end, 0, -10);
    const PlanLine middle =
        wallSideJoinedBoth(20, 20, 20, {0, 100}, {0, 0}, {100, 0}, {100, 100});
    expectPoint(middle.start, 10, 10);
    expectPoint(middle.end, 90, 10);
}

// Degenerate input gives neutral results rather than NaN: normalising a zero vector returns 0 and
// leaves it zero, and a zero-length segment yields its start point, no intersection, and
// kFarDistance.
TEST(PlanGeometry, ZeroLengthInputDoesNotFail)
{
    PlanPoint zero{0, 0};
    EXPECT_EQ(normalise2(zero), 0.f);
    expectPoint(zero, 0, 0);
    expectPoint(rotateVector2(kHalfPi, {0, 0}), 0, 0);
    expectPoint(pointAlongSegment(5, {3, 4}, {3, 4}), 3, 4);
    PlanPoint p;
    EXPECT_FALSE(lineIntersection({1, 1}, {1, 1}, {0, 0}, {10, 0}, p));
    EXPECT_EQ(distanceToSegment({5, 5}, {1, 1}, {1, 1}), kFarDistance);
}

// Angles are in degrees, counted counterclockwise in 0–360, so 1,-1 gives 315 rather than -45.
// turnAngle counts counterclockwise from the first vector to the second, and identical directions
// give 360, not 0. rotateVector2 takes radians.
TEST(PlanGeometry, AnglesAndTurns)
{
    struct Case
    {
        PlanPoint v;
        float degrees;
    } cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}};
    for (const Case& c : cases)
        EXPECT_NEAR(directionAngle(c.v), c.degrees, 1e-3f) << c.v.x << "," << c.v.y;
    EXPECT_NEAR(turnAngle({1, 0}, {0, 1}), 90, 1e-3f);
    EXPECT_NEAR(turnAngle({0, 1}, {1, 0}), 270, 1e-3f);
    EXPECT_NEAR(turnAngle({1, 0}, {1, 0}), 360, 1e-3f);
    expectPoint(rotateVector2(kHalfPi, {2, 0}), 0, 2);
}

} // namespace
