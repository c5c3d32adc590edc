// Wall merge: drawn walls continue, overlap, cross and end on others; the plan
// must come out as a clean wall graph with every opening in place and no
// wall, corner or number that is degenerate.
#include "plan2d/WallMerger.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {



// Draws a wall as the plan editor does (add it, then merge around it).
bool draw(PlanModel& plan, float x1, float y1, float x2, float y2, float thickness = 20.f)
{
    // A fresh merger is made for every drawn wall, so nothing it holds carries from one draw to
    // the next; every wall is drawn 175 high, and the return value is what mergeWall reports,
    // which some tests ignore and others check.
    const int id = givenWall(plan, x1, y1, x2, y2, thickness, 175.f);
    WallMerger merger;
    return merger.mergeWall(id, plan);
}

// Every corner is linked, every wall has length, every number is finite.
void expectSound(const PlanModel& plan)
{
    // A corner with no links, or with a NaN or infinite coordinate, fails with its id in the
    // message; walls are only checked for having two distinct corner ids.
    for (const auto& [id, c] : plan.corners()) {
        EXPECT_FALSE(c.links.empty()) << "corner " << id;
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << "corner " << id;
    }
    for (const auto& [id, w] : plan.walls())
        EXPECT_NE(w.corner1, w.corner2) << "wall " << id;
}

// The corners are compared with pointsEqual in both orders, so a wall stored from b to a is found
// as well as one from a to b.
int wallWithCorners(const PlanModel& plan, PlanPoint a, PlanPoint b)
{
    for (const auto& [id, w] : plan.walls()) {
        const PlanCorner c1 = plan.getCorner(w.corner1), c2 = plan.getCorner(w.corner2);
        if ((pointsEqual({c1.x, c1.y}, a) && pointsEqual({c2.x, c2.y}, b)) ||
            (pointsEqual({c1.x, c1.y}, b) && pointsEqual({c2.x, c2.y}, a)))
            return id;
    }
    // -1 tells the caller that no wall joins the two points.
    return -1;
}

// Each case draws one wall through the merger over walls that were added without merging; for
// example a 30 thick wall drawn along the middle of a 10 thick one from 0 to 300 must leave three
// pieces, split at 100 and 200, while a thin one drawn along a thick one disappears into it.
TEST(WallMerger, OverlapTable)
{
    struct Case
    {
        const char* name;
        // Each array holds x1, y1, x2, y2 and thickness, the same order draw takes them in.
        std::vector<std::array<float, 5>> existing; // x1 y1 x2 y2 thickness
        std::array<float, 5> drawn;
        Lines expected;
    } cases[] = {
        {"continues in line", {{0, 0, 100, 0, 20}}, {100, 0, 250, 0, 20}, {"0,0-250,0/20"}},
        {"continues with another thickness",
         {{0, 0, 100, 0, 20}},
         {100, 0, 250, 0, 10},
         {"0,0-100,0/20", "100,0-250,0/10"}},
        {"overlaps and runs on", {{0, 0, 100, 0, 20}}, {50, 0, 150, 0, 20}, {"0,0-150,0/20"}},
        {"thin along a thick one", {{0, 0, 300, 0, 30}}, {100, 0, 200, 0, 10}, {"0,0-300,0/30"}},
        {"thick along a thin one",
         {{0, 0, 300, 0, 10}},
         {100, 0, 200, 0, 30},
         {"0,0-100,0/10", "100,0-200,0/30", "200,0-300,0/10"}},
        {"thick along a thin one drawn backwards",
         {{300, 0, 0, 0, 10}},
         {100, 0, 200, 0, 30},
         {"0,0-100,0/10", "100,0-200,0/30", "200,0-300,0/10"}},
        {"thin over a whole thick one",
         {{100, 0, 200, 0, 30}},
         {0, 0, 300, 0, 10},
         {"0,0-100,0/10", "100,0-200,0/30", "200,0-300,0/10"}},
        {"thick over the end of a thin one",
         {{0, 0, 200, 0, 10}},
         {150, 0, 300, 0, 30},
         {"0,0-150,0/10", "150,0-300,0/30"}},
        {"parallel less than half a unit apart",
         {{0, 0, 100, 0, 20}},
         {1, 0.3f, 101, 0.3f, 20},
         {"0,0-100,0/20", "1,0.3-101,0.3/20"}},
        {"passing just beyond an end",
         {{0, 0, 100, 0, 20}},
         {-20, -1, 40, 2.5f, 20},
         {"-20,-1-40,2.5/20", "0,0-100,0/20"}},
    };
    // A new plan per case keeps walls and corner ids of one case out of the next.
    for (const Case& c : cases) {
        PlanModel plan;
        for (const auto& e : c.existing)
            givenWall(plan, e[0], e[1], e[2], e[3], e[4]);
        // Only the resulting walls are compared, so draw's return value is not checked here.
        draw(plan, c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3], c.drawn[4]);
        EXPECT_EQ(wallLines(plan), c.expected) << c.name;
        expectSound(plan);
    }
}

// The drawn wall from 0 to 300 crosses both verticals, so it is cut at x 100 and 200 into three
// pieces and each vertical is cut at y 0 into two, seven walls in all.
TEST(WallMerger, WallAcrossTwoOthersSplitsAllThree)
{
    PlanModel plan;
    givenWall(plan, 100, -100, 100, 100);
    givenWall(plan, 200, -100, 200, 100);
    EXPECT_TRUE(draw(plan, 0, 0, 300, 0));
    EXPECT_EQ(wallLines(plan),
              (Lines{"0,0-100,0/20", "100,-100-100,0/20", "100,0-100,100/20", "100,0-200,0/20",
                     "200,-100-200,0/20", "200,0-200,100/20", "200,0-300,0/20"}));
    // Four links at each crossing: the two pieces of the drawn wall and the two pieces of the
    // vertical wall meet there.
    EXPECT_EQ(plan.getCorner(plan.addCorner(100, 0)).links.size(), 4u);
    EXPECT_EQ(plan.getCorner(plan.addCorner(200, 0)).links.size(), 4u);
    // Ids restart from 0 in the rebuilt order.
    EXPECT_EQ(plan.walls().begin()->first, 0);
    // Seven walls numbered from 0 means the last id is 6.
    EXPECT_EQ(plan.walls().rbegin()->first, 6);
    expectSound(plan);
}

// A wall ending at x 80 on the middle of a wall from 0 to 200 splits it at 80; one ending at 200,
// the old wall's own end, joins it without any split.
TEST(WallMerger, EndingOnAWallSplitsItOnlyInItsMiddle)
{
    PlanModel tee;
    givenWall(tee, 0, 0, 200, 0);
    EXPECT_TRUE(draw(tee, 80, 0, 80, 100));
    EXPECT_EQ(wallLines(tee), (Lines{"0,0-80,0/20", "80,0-200,0/20", "80,0-80,100/20"}));

    PlanModel corner;
    givenWall(corner, 0, 0, 200, 0);
    EXPECT_TRUE(draw(corner, 200, 0, 200, 100));
    EXPECT_EQ(wallLines(corner), (Lines{"0,0-200,0/20", "200,0-200,100/20"}));
}

// The opening is centred at x 100 with width 60, and the drawn wall crosses the host at x 100,
// inside the opening; mergeWall must refuse for both a window and a door and leave the saved plan
// text unchanged.
TEST(WallMerger, CrossingAnOpeningLeavesThePlanAsItWas)
{
    for (bool door : {false, true}) {
        PlanModel plan;
        const int w = givenWall(plan, 0, 0, 200, 0);
        if (door)
            plan.addDoorRecord(w, 100, 0, 60, 60, 1, 0)->height = 150;
        else
            plan.addWindowRecord(w, 100, 0, 60, 20, 1, 0)->height = 50;
        const int drawn = givenWall(plan, 100, -50, 100, 50);
        const std::string before = planText(plan);
        WallMerger merger;
        EXPECT_FALSE(merger.mergeWall(drawn, plan));
        EXPECT_EQ(planText(plan), before) << (door ? "door" : "window");
    }
}

// The drawn wall overlaps the old one from 200 to 300 with the same thickness, so both become one
// wall from 0 to 500 that must hold the old wall's window at 50 and the drawn wall's door at 400
// with their widths, sill and side kept.
TEST(WallMerger, MergedWallKeepsOpeningsInPlace)
{
    PlanModel plan;
    const int old = givenWall(plan, 0, 0, 300, 0);
    PlanWindow* win = plan.addWindowRecord(old, 50, 0, 40, 20, 1, 0);
    win->sill = 80;
    win->height = 60;
    const int drawn = givenWall(plan, 200, 0, 500, 0);
    PlanDoor* d = plan.addDoorRecord(drawn, 400, 0, 60, 60, 1, 0);
    d->height = 150;
    d->side = 0;
    WallMerger merger;
    // ASSERT stops the test here, since every check below reads the single merged wall.
    ASSERT_TRUE(merger.mergeWall(drawn, plan));

    ASSERT_EQ(wallLines(plan), (Lines{"0,0-500,0/20"}));
    // After the merge the plan has one wall, so the first entry is it.
    const PlanWall& wall = plan.walls().begin()->second;
    ASSERT_EQ(wall.windows.size(), 1u);
    EXPECT_NEAR(wall.windows.front().x, 50, 1e-3f);
    EXPECT_NEAR(wall.windows.front().width, 40, 1e-3f);
    EXPECT_EQ(wall.windows.front().sill, 80);
    ASSERT_EQ(wall.doors.size(), 1u);
    EXPECT_NEAR(wall.doors.front().x, 400, 1e-3f);
    EXPECT_NEAR(wall.doors.front().width, 60, 1e-3f);
    EXPECT_EQ(wall.doors.front().side, 0);
}

TEST(WallMerger, OpeningsThatValidateSurviveAMerge)
{
    // Two windows apart along the wall pass validation and both survive; two
    // stacked at one place are refused by validation, so the user never gets
    // a wall that the merge would strip.
    struct Case
    {
        // At 160 the second window spans 160 to 200, clear of the first at 100 to 140; at 100 both
        // share one place on the wall and differ only in sill.
        float secondX;
        bool valid;
        std::size_t survive;
    } cases[] = {{160, true, 2}, {100, false, 1}};
    for (const Case& c : cases) {
        PlanModel plan;
        const int w = givenWall(plan, 0, 0, 300, 0);
        PlanWindow* low = plan.addWindowRecord(w, 100, 0, 40, 20, 1, 0);
        low->sill = 10;
        low->height = 40;
        PlanWindow* high = plan.addWindowRecord(w, c.secondX, 0, 40, 20, 1, 0);
        high->sill = 100;
        high->height = 40;
        EXPECT_EQ(plan.validateWall(w), c.valid) << c.secondX;
        // Windows are summed over all walls, since the merge may rebuild the walls and their ids.
        draw(plan, 0, -100, 0, 100); // touches the wall's end: merges around it
        std::size_t windows = 0;
        for (const auto& [id, wall] : plan.walls())
            windows += wall.windows.size();
        EXPECT_EQ(windows, c.survive) << c.secondX;
    }
}

// The drawn wall crosses 0.3 from the old wall's end at 100; the piece from 0 to 99.7 must exist
// and every stored wall must be longer than 0.25.
TEST(WallMerger, SliverPiecesAreNotStored)
{
    PlanModel plan;
    givenWall(plan, 0, 0, 100, 0);
    draw(plan, 99.7f, -50, 99.7f, 50); // crosses 0.3 from the end
    for (const auto& [id, w] : plan.walls())
        EXPECT_GT(plan.getWallLength(id), 0.25f) << id;
    expectSound(plan);
    EXPECT_NE(wallWithCorners(plan, {0, 0}, {99.7f, 0}), -1);
}

// Id 99 names no wall, so mergeWall returns false, yet the two crossing walls at x 50 stay as two
// walls, not split into four.
TEST(WallMerger, UnknownCurrentWallOnlyRebuilds)
{
    PlanModel plan;
    givenWall(plan, 0, 0, 100, 0);
    givenWall(plan, 50, -50, 50, 50);
    WallMerger merger;
    EXPECT_FALSE(merger.mergeWall(99, plan));
    EXPECT_EQ(plan.walls().size(), 2u); // rebuilt, nothing split
    expectSound(plan);
}

// classifySegments gives 0 for no meeting, 1 for a crossing, 2 for a T and 3 for walls in line end
// to end, tested against a wall from 0,0 to 100,0.
TEST(WallMerger, SegmentHelpers)
{
    struct Case
    {
        WallSegment b;
        int kind;
    } cases[] = {
        {{20, 175, 50, -50, 50, 50}, 1},  // crossing
        {{20, 175, 50, 0, 50, 50}, 2},    // T
        {{20, 175, 100, 0, 200, 0}, 3},   // end to end in line
        {{20, 175, 100.3f, 0, 200, 0}, 3}, // in line, less than 0.5 apart
        {{20, 175, 0, 10, 100, 10}, 0},   // parallel
        {{20, 175, 150, -50, 150, 50}, 0}, // past the end
    };
    // The first two constructor arguments are the thickness and height that draw uses, 20 and 175.
    const WallSegment a(20, 175, 0, 0, 100, 0);
    for (const Case& c : cases)
        EXPECT_EQ(classifySegments(a, c.b), c.kind) << c.b.x1 << "," << c.b.y1;

    // Trace: inserting 60 gives 0, 60, 100 at index 1; 30 gives 0, 30, 60, 100 at index 1; 60.05
    // returns index 2, the 60 already there, and 0.05 returns index 0, so the size stays 4.
    std::vector<PlanPoint> points{{0, 0}, {100, 0}};
    EXPECT_EQ(insertSplitPoint(points, {60, 0}), 1);
    EXPECT_EQ(insertSplitPoint(points, {30, 0}), 1);
    EXPECT_EQ(insertSplitPoint(points, {60.05f, 0}), 2);
    EXPECT_EQ(insertSplitPoint(points, {0.05f, 0}), 0);
    EXPECT_EQ(points.size(), 4u);
}

// The last two window fields are sill and height: 100 plus 74.5 ends 0.5 below the wall's height
// of 175 and is refused, while 10 plus 150 ends at 160 and is kept; windows are stored by x1,
// giving 20, 100, 101.
TEST(WallSegment, OrderedInsertionRefusesCloseOrTallOpenings)
{
    WallSegment s(20, 175, 0, 0, 300, 0);
    EXPECT_TRUE(s.addWindow({100, 0, 140, 0, 20, 40, 50}));
    EXPECT_TRUE(s.addWindow({20, 0, 60, 0, 20, 40, 50}));
    EXPECT_FALSE(s.addWindow({100.5f, 0, 140, 0, 20, 40, 80})); // end 1 within 1 unit
    EXPECT_TRUE(s.addWindow({101, 0, 140, 0, 20, 10, 150}));    // exactly 1 unit on
    EXPECT_FALSE(s.addWindow({200, 0, 240, 0, 20, 100, 74.5f})); // top within 1 of the wall's
    ASSERT_EQ(s.windows.size(), 3u);
    EXPECT_EQ(s.windows[0].x1, 20);
    EXPECT_EQ(s.windows[1].x1, 100);
    EXPECT_EQ(s.windows[2].x1, 101);

    // Splitting at 80 leaves the window from 20 to 60 in s and moves the windows starting at 100
    // and 101 into piece, which runs from 80 to 300.
    WallSegment piece;
    s.splitAt(piece, {80, 0});
    EXPECT_EQ(s.end().x, 80);
    EXPECT_EQ(piece.start().x, 80);
    EXPECT_EQ(piece.end().x, 300);
    EXPECT_EQ(s.windows.size(), 1u);
    EXPECT_EQ(piece.windows.size(), 2u);

    // The index starts at 9 so the test can see it overwritten: 120 lies in the first window of
    // piece, 100 to 140, and 150 lies in none; index 5 is beyond piece's two windows.
    std::size_t index = 9;
    EXPECT_TRUE(piece.findWindowSpanning({120, 0}, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(piece.findWindowSpanning({150, 0}, index));
    EXPECT_TRUE(piece.removeWindow(1));
    EXPECT_FALSE(piece.removeWindow(5));
}

} // namespace
