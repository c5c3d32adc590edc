// Dragging walls by their handles: a whole wall slides along its neighbours
// (or straight across when free) and takes its openings along; moving one end
// keeps the openings' distance from the other end.
#include "plan2d/WallDrag.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

namespace {

PlanPoint firstEnd(const PlanModel& plan, int wall)
{
    const PlanCorner c = plan.firstCorner(wall);
    return {c.x, c.y};
}

PlanPoint secondEnd(const PlanModel& plan, int wall)
{
    const PlanCorner c = plan.secondCorner(wall);
    return {c.x, c.y};
}

TEST(WallDrag, FreeWallMovesOnlyAcrossItsLength)
{
    for (PlanPoint cursor : {PlanPoint{50, 40}, PlanPoint{80, 40}, PlanPoint{-300, 40}}) {
        PlanModel plan;
        const int wall = givenWall(plan, 0, 0, 100, 0);
        WallDragCache cache;
        WallDrag::dragWall(plan, wall, cursor, cache);
        EXPECT_EQ(cache.wall1, -1);
        EXPECT_EQ(wallLines(plan), (Lines{"0,40-100,40/20"})) << cursor.x;
    }
}

TEST(WallDrag, JoinedEndSlidesAlongItsNeighbourWhichFollows)
{
    PlanModel plan;
    const int a = givenWall(plan, 0, 0, 100, 0);
    const int b = givenWall(plan, 100, 0, 100, 100);
    const int window = plan.addWindowRecord(b, 100, 50, 40, 20, 0, 100)->serial;
    WallDragCache cache;
    WallDrag::dragWall(plan, b, {150, 50}, cache);
    EXPECT_EQ(cache.wall1, a);
    EXPECT_EQ(cache.wall2, -1);
    EXPECT_EQ(wallLines(plan), (Lines{"0,0-150,0/20", "150,0-150,100/20"}));
    // A later move of the same drag reuses the slide lines.
    WallDrag::dragWall(plan, b, {170, 10}, cache);
    EXPECT_EQ(wallLines(plan), (Lines{"0,0-170,0/20", "170,0-170,100/20"}));
    const PlanWindow* w = plan.findWindow(window);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->x, 170);
    EXPECT_FLOAT_EQ(w->y, 50);
}

TEST(WallDrag, MovingAnEndKeepsOpeningsFromTheOtherEnd)
{
    PlanModel plan;
    const int wall = givenWall(plan, 0, 0, 200, 0);
    const int window = plan.addWindowRecord(wall, 170, 0, 40, 20, 200, 0)->serial;
    const int moved = WallDrag::moveWallEnd(plan, wall, plan.getWall(wall).corner1, {200, -150});
    EXPECT_EQ(moved, wall);
    EXPECT_FLOAT_EQ(firstEnd(plan, wall).y, -150);
    EXPECT_FLOAT_EQ(secondEnd(plan, wall).x, 200);
    const PlanWindow* w = plan.findWindow(window);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->x, 200);
    EXPECT_FLOAT_EQ(w->y, -30);
    EXPECT_FLOAT_EQ(w->dx, 0);
    EXPECT_FLOAT_EQ(w->dy, 150);
}

TEST(WallDrag, MergeAfterEditFindsWallsByTheirEnds)
{
    PlanModel plan;
    const int a = givenWall(plan, 0, 0, 100, 0);
    givenWall(plan, 100, 0, 200, 0);
    WallDrag::mergeAfterEdit(plan, {a, 99});
    EXPECT_EQ(wallLines(plan), (Lines{"0,0-200,0/20"})); // collinear walls become one
}

} // namespace
