// The order of the snaps of a point being drawn: a corner wins over a wall,
// a wall over the corners' lines, and without any of them the point near
// the start's x or y is straightened; the first point (no start) takes only
// corners and lines.
#include "plan2d/PlanHitTest.h"
#include "plan2d/PlanSnap.h"
#include "plan2d/PlanTransform.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(PlanSnap, CornerThenWallThenLinesThenStraightening)
{
    PlanModel plan;
    givenWall(plan, 100, 100, 500, 100);
    PlanTransform transform;
    transform.clientWidth = 640;
    transform.clientHeight = 480;
    const PlanSnapDistances reach;
    const PlanHitTest hits(plan, transform, reach);
    auto px = [&](float x, float y) { return transform.worldToWindow({x, y}); };

    struct Case
    {
        const char* what;
        PlanPoint at;
        bool hasStart;
        PlanPoint start;
        int kind;
        PlanPoint landsAt; // plan units
    } cases[] = {
        {"corner", px(105, 104), true, px(300, 400), PlanSnap::CORNER, {100, 100}},
        {"wall", px(300, 108), true, px(300, 400), PlanSnap::WALL, {300, 100}},
        {"corner's line", px(503, 300), true, px(0, 400), PlanSnap::AXIS, {500, 300}},
        {"start's x", px(207, 350), true, px(200, 400), PlanSnap::NONE, {200, 350}},
        {"first point on a corner", px(105, 104), false, {}, PlanSnap::CORNER, {100, 100}},
        {"first point free", px(300, 400), false, {}, PlanSnap::NONE, {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanPoint p = c.at;
        EXPECT_EQ(PlanSnap::snapDrawnPoint(hits, p, c.hasStart, c.start, -1, -1), c.kind);
        const PlanPoint inPlan = transform.windowToWorld(p);
        EXPECT_NEAR(inPlan.x, c.landsAt.x, 1e-3f);
        EXPECT_NEAR(inPlan.y, c.landsAt.y, 1e-3f);
    }
}

} // namespace
