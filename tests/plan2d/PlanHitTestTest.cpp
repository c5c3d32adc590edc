// Hit tests and snaps: what lies under a window point, and how a point being
// drawn is pulled onto corners, walls and corner alignments, with the snap
// distances shrinking at zooms above 1 only.
#include "plan2d/PlanHitTest.h"
#include "plan2d/PlanTransform.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Holds a plan, a transform and snap distances; the nonzero pan makes window pixels and plan units
// differ, so every check goes through pixel() or planOf().
struct HitFixture
{
    explicit HitFixture(float zoom = 1.f)
    {
        transform.zoom = zoom;
        transform.clientWidth = 640;
        transform.clientHeight = 480;
        transform.panX = -37;
        transform.panY = 11;
    }
    // A new PlanHitTest is made on each call, so it sees any walls the test added since the last
    // call.
    PlanHitTest hits() { return PlanHitTest(plan, transform, reach); }
    PlanPoint pixel(float x, float y) const { return transform.worldToWindow({x, y}); }
    PlanPoint planOf(PlanPoint px) const { return transform.windowToWorld(px); }

    PlanModel plan;
    PlanTransform transform;
    PlanSnapDistances reach;
};

// Takes a window point back to plan units and checks it against plan coordinates to within 0.001.
void expectPlanPoint(const HitFixture& f, PlanPoint px, float x, float y)
{
    const PlanPoint p = f.planOf(px);
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

TEST(PlanHitTest, CornerSnapReachShrinksOnlyAboveZoomOne)
{
    // Offsets are in plan units from the corner at (100, 100). At zooms 1 and 0.5 the reach is 20:
    // 19.9 snaps and 20.5 does not. At zoom 2 it is 10, so the reach is divided by the zoom only
    // above 1. At zoom 0.5 the 20 units are just 10 pixels, yet the reach still holds.
    struct Case
    {
        float zoom, offset;
        bool snaps;
    } cases[] = {{1.f, 19.9f, true}, {1.f, 20.5f, false}, {2.f, 9.9f, true}, {2.f, 10.5f, false},
                 {0.5f, 19.9f, true}, {0.5f, 20.5f, false}};
    for (const Case& c : cases) {
        HitFixture f(c.zoom);
        givenWall(f.plan, 100, 100, 300, 100);
        PlanPoint p = f.pixel(100 + c.offset, 100);
        const PlanPoint before = p;
        // On success p is moved onto the corner. On failure p is left as it was; only x is checked
        // because the cursor already shares the corner's y.
        EXPECT_EQ(f.hits().snapToCorner(p, -1), c.snaps) << c.zoom << " " << c.offset;
        if (c.snaps)
            expectPlanPoint(f, p, 100, 100);
        else
            EXPECT_EQ(p.x, before.x);
    }
}

TEST(PlanHitTest, ExcludedCornerCountsOnlyWhenOtherWallsEndThere)
{
    HitFixture f;
    const int wall = givenWall(f.plan, 100, 100, 300, 100);
    // The far end at (300, 100), taken as the end being dragged and excluded from the snap.
    const int lone = f.plan.getWall(wall).corner2;
    // 5 units from the excluded corner, well inside the corner reach.
    PlanPoint p = f.pixel(305, 100);
    EXPECT_FALSE(f.hits().snapToCorner(p, lone));
    // This wall starts within 0.5 of the excluded corner, so it shares that corner and gives it a
    // second link; from then on the corner is a target again.
    givenWall(f.plan, 300, 100, 300, 300);
    EXPECT_TRUE(f.hits().snapToCorner(p, lone));
    expectPlanPoint(f, p, 300, 100);
}

TEST(PlanHitTest, SnapOntoWallSquaresANearlyVerticalNewWall)
{
    struct Case
    {
        float zoom;
        // previous is the start of the wall being drawn and cursor is the raw point; the existing
        // wall runs along y 300. In the first row 108 is 8 from the start's x 100, which is inside
        // 15, so the point squares to (100, 300). In the second row 200 is far from 100, so the
        // point drops straight onto the wall.
        PlanPoint previous, cursor, expected;
    } cases[] = {
        {1.f, {100, 100}, {108, 300}, {100, 300}},  // within 15 of the start's x: vertical
        {1.f, {100, 100}, {200, 305}, {200, 300}},  // otherwise the foot on the wall
        {2.f, {100, 100}, {106, 300}, {100, 300}},  // zoom 2 squares within 7.5
        {2.f, {100, 100}, {108, 300}, {108, 300}},
        {1.f, {0, 290}, {200, 296}, {200, 300}},    // along the wall: stays on it
    };
    for (const Case& c : cases) {
        HitFixture f(c.zoom);
        givenWall(f.plan, 0, 300, 400, 300);
        PlanPoint p = f.pixel(c.cursor.x, c.cursor.y);
        // Returns 1 when p was moved onto a wall and -1 when no wall was taken (see the miss test
        // below); p is rewritten in place.
        EXPECT_EQ(f.hits().snapOntoWall(f.pixel(c.previous.x, c.previous.y), p, -1), 1);
        expectPlanPoint(f, p, c.expected.x, c.expected.y);
    }
}

TEST(PlanHitTest, SnapOntoSlopedWallMeetsTheHorizontalThroughTheStart)
{
    HitFixture f;
    // The wall runs along y = x.
    givenWall(f.plan, 0, 0, 400, 400);
    PlanPoint p = f.pixel(300, 295);
    // The horizontal through the start (0, 290) meets the wall at (290, 290). The cursor's
    // perpendicular foot would be (297.5, 297.5), so the test shows the horizontal is used
    // instead.
    EXPECT_EQ(f.hits().snapOntoWall(f.pixel(0, 290), p, -1), 1);
    expectPlanPoint(f, p, 290, 290);
}

TEST(PlanHitTest, SnapOntoWallMissesExcludedAndDistantWalls)
{
    HitFixture f;
    const int wall = givenWall(f.plan, 0, 300, 400, 300);
    // Each pair is a cursor in plan units and the wall id to exclude. The misses are the excluded
    // wall itself, a point 11 off the wall, and a point 20 past its end at x 400.
    for (auto [cursor, excluded] : {std::pair{PlanPoint{200, 300}, wall},
                                    std::pair{PlanPoint{200, 311}, -1},
                                    std::pair{PlanPoint{420, 300}, -1}}) {
        PlanPoint p = f.pixel(cursor.x, cursor.y);
        const PlanPoint before = p;
        EXPECT_EQ(f.hits().snapOntoWall(f.pixel(0, 0), p, excluded), -1);
        EXPECT_EQ(p.x, before.x);
        EXPECT_EQ(p.y, before.y);
    }
}

TEST(PlanHitTest, AxisSnapGateShrinksButTheAlignmentDoesNot)
{
    struct Case
    {
        float zoom;
        PlanPoint point;
        int result;
        // result codes as the rows show: 0 aligns x only, 1 aligns y only, 2 aligns both, -1
        // aligns neither. In the first row x is 6 off, inside the zoom-2 gate of 7.5; y is 12 off,
        // outside the gate, yet it still aligns because the alignment reach stays 15.
        PlanPoint expected;
    } cases[] = {
        {2.f, {106, 212}, 2, {100, 200}}, // gate 7.5 passed on x; y aligned with 15
        {1.f, {110, 260}, 0, {100, 260}},
        {1.f, {160, 210}, 1, {160, 200}},
        {2.f, {109, 212}, -1, {}},        // neither within 7.5
    };
    for (const Case& c : cases) {
        HitFixture f(c.zoom);
        // Corners at (100, 0) and (100, 50) give the x line; corners at (500, 200) and (600, 200)
        // give the y line.
        givenWall(f.plan, 100, 0, 100, 50);  // a corner at x 100
        givenWall(f.plan, 500, 200, 600, 200); // corners at y 200
        PlanPoint result;
        EXPECT_EQ(f.hits().snapToAxes(f.pixel(c.point.x, c.point.y), result, -1), c.result)
            << c.point.x << "," << c.point.y;
        // When nothing aligns, the test expects result.x to read 99999.
        if (c.result >= 0)
            expectPlanPoint(f, result, c.expected.x, c.expected.y);
        else
            EXPECT_EQ(result.x, 99999.f);
    }
}

TEST(PlanHitTest, WallsAreHitInTheirBodyOrAnywhereAlongThem)
{
    HitFixture f;
    const int a = givenWall(f.plan, 0, 0, 200, 0);
    // Wall b is 40 thick and wall a has the default 20, so their bodies reach 20 and 10 from their
    // centre lines.
    const int b = givenWall(f.plan, 0, 100, 200, 100, 40);
    struct Case
    {
        PlanPoint point;
        bool anywhere;
        int wall;
    } cases[] = {
        {{50, 9}, false, a},   {{50, 11}, false, -1}, {{50, 11}, true, a},
        {{50, 81}, false, b},  {{50, 60}, true, b},   {{250, 0}, true, -1}, // beyond the end
        {{50, 50}, true, a},                                                 // tie: first wall
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.hits().wallAt(f.pixel(c.point.x, c.point.y), c.anywhere), c.wall)
            << c.point.x << "," << c.point.y;
    // The point is only 5 from a, but a is excluded and b is 95 away, so nothing is found.
    EXPECT_EQ(f.hits().wallNear(f.pixel(50, 5), a), -1);
    PlanPoint p = f.pixel(70, 6);
    // Moves (70, 6) to its foot on a, (70, 0), and returns 1.
    EXPECT_EQ(f.hits().snapToWallFoot(p), 1);
    expectPlanPoint(f, p, 70, 0);
}

TEST(PlanHitTest, HandlesUseTheGrabRadiusAtEveryZoom)
{
    // At zoom 3 the handle radius is still 10 plan units: the midpoint (50, 0) is hit from 9.9
    // away and missed from 10.5.
    HitFixture f(3.f);
    const int wall = givenWall(f.plan, 0, 0, 100, 0);
    const PlanWall w = f.plan.getWall(wall);
    EXPECT_EQ(f.hits().wallMidpointHit(wall, f.pixel(50, 9.9f)), 1);
    EXPECT_EQ(f.hits().wallMidpointHit(wall, f.pixel(50, 10.5f)), -1);
    // (-6, 7.9) is about 9.92 from corner1 at (0, 0), inside the radius; (50, 0) is 50 from both
    // ends.
    EXPECT_EQ(f.hits().wallEndHit(wall, f.pixel(-6, 7.9f)), w.corner1);
    EXPECT_EQ(f.hits().wallEndHit(wall, f.pixel(95, 0)), w.corner2);
    EXPECT_EQ(f.hits().wallEndHit(wall, f.pixel(50, 0)), -1);
    // firstCornerInWindow gives corner1 in window pixels, so it maps back to (0, 0).
    expectPlanPoint(f, f.hits().firstCornerInWindow(wall), 0, 0);
}

TEST(PlanHitTest, OpeningsAreFoundBySerialAndNeverWithoutADirection)
{
    HitFixture f;
    const int wall = givenWall(f.plan, 0, 0, 200, 0);
    // x is the opening's centre along the wall: the door at 150 with width 40 spans 130 to 170, so
    // (140, -5) lies inside it. The window at 50 spans 30 to 70.
    const int window = f.plan.addWindowRecord(wall, 50, 0, 40, 20, 200, 0)->serial;
    const int door = f.plan.addDoorRecord(wall, 150, 0, 40, 40, -200, 0)->serial;
    // These records lie under (100, 0), but with dx and dy both 0 they are never returned. The
    // found door's dx of -200 shows that only a nonzero direction matters, not its sign.
    f.plan.addWindowRecord(wall, 100, 0, 40, 20, 0, 0); // no direction
    f.plan.addDoorRecord(wall, 100, 0, 40, 40, 0, 0);
    EXPECT_NE(window, door);
    EXPECT_EQ(f.hits().windowAt(f.pixel(60, 5)), window);
    EXPECT_EQ(f.hits().doorAt(f.pixel(140, -5)), door);
    // 0 means no opening, while a hit returns the record's serial.
    EXPECT_EQ(f.hits().windowAt(f.pixel(100, 0)), 0);
    EXPECT_EQ(f.hits().doorAt(f.pixel(100, 0)), 0);
    EXPECT_EQ(f.hits().windowAt(f.pixel(60, 11)), 0); // beyond half the depth
}

} // namespace
