// Plan model: corners shared within 0.5, angular order of links, the
// validation table, breaking and moving walls, and lookups of missing ids that
// must change nothing.
#include "plan2d/PlanModel.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Lists the wall ids of a corner's links in their stored order.
std::vector<int> linkOrder(const PlanModel& plan, int corner)
{
    std::vector<int> ids;
    for (const CornerLink& l : plan.getCorner(corner).links)
        ids.push_back(l.wallId);
    return ids;
}

TEST(PlanModel, CornersWithinHalfAUnitAreShared)
{
    struct Case
    {
        float dx, dy;
        bool shared;
    } cases[] = {{0.4f, 0.4f, true}, {0.5f, 0, false}, {0, 0.5f, false}, {-0.49f, 0.2f, true}};
    for (const Case& c : cases) {
        PlanModel plan;
        const int a = plan.addCorner(10, 10);
        EXPECT_EQ(plan.addCorner(10 + c.dx, 10 + c.dy) == a, c.shared) << c.dx << "," << c.dy;
    }
}

TEST(PlanModel, AddWallReusesOnlyTheSameCornerOrder)
{
    PlanModel plan;
    const int a = plan.addCorner(0, 0);
    const int b = plan.addCorner(100, 0);
    const int w = plan.addWall(a, b, 20, 175);
    // The same ordered pair returns the existing wall and keeps its thickness of 20; the new 30
    // and 200 are ignored.
    EXPECT_EQ(plan.addWall(a, b, 30, 200), w);
    EXPECT_EQ(plan.getWall(w).thickness, 20);
    EXPECT_NE(plan.addWall(b, a, 20, 175), w);
    EXPECT_EQ(plan.walls().size(), 2u);
    // No wall from a corner to itself or to a missing corner.
    EXPECT_EQ(plan.addWall(a, a, 20, 175), -1);
    EXPECT_EQ(plan.addWall(a, 99, 20, 175), -1);
    // Both ends fall on one shared corner, so this is a wall to itself; it is refused and leaves
    // no corner behind.
    EXPECT_EQ(plan.addWallBetween({0, 0}, {0.3f, 0.3f}, 20, 175), -1);
    EXPECT_EQ(plan.walls().size(), 2u);
    EXPECT_EQ(plan.corners().size(), 2u);
}

TEST(PlanModel, LinksKeepAngularOrderFromTheFirst)
{
    PlanModel plan;
    const int w0 = givenWall(plan, 0, 0, 100, 0);    // 0 degrees
    const int w90 = givenWall(plan, 0, 0, 0, 100);   // 90
    const int w180 = givenWall(plan, 0, 0, -100, 0); // 180
    // Added fourth, but its link is placed by angle between w0 and w90.
    const int w45 = givenWall(plan, 0, 0, 100, 100);
    const int w270 = givenWall(plan, 0, 0, 0, -100);
    // A corner added where one already is returns that corner, so this works as a lookup of the
    // centre.
    const int centre = plan.addCorner(0, 0);
    EXPECT_EQ(linkOrder(plan, centre), (std::vector<int>{w0, w45, w90, w180, w270}));

    const PlanCorner c = plan.getCorner(centre);
    // Walking around the corner wraps: after w270 comes w0, and before w0 comes w270. An unknown
    // wall gives -1.
    EXPECT_EQ(PlanModel::nextWallAround(c, w270), w0);
    EXPECT_EQ(PlanModel::previousWallAround(c, w0), w270);
    EXPECT_EQ(PlanModel::nextWallAround(c, 77), -1);
    const PlanCorner end = plan.secondCorner(w45);
    // The far end of w45 has only that wall, so the next wall around is the same wall.
    EXPECT_EQ(PlanModel::nextWallAround(end, w45), w45);

    // Removing one wall keeps the others in order; the far corner goes with it.
    EXPECT_TRUE(plan.removeWall(w90));
    EXPECT_EQ(linkOrder(plan, centre), (std::vector<int>{w0, w45, w180, w270}));
    // The centre plus four far corners; w90's far corner at (0, 100) went with it.
    EXPECT_EQ(plan.corners().size(), 5u);
}

TEST(PlanModel, RemovingTheOnlyWallErasesItsCorners)
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 100, 0);
    plan.removeWall(w);
    EXPECT_TRUE(plan.walls().empty());
    EXPECT_TRUE(plan.corners().empty());
}

struct OpeningCase
{
    // A named row: windows and doors pushed straight into one wall, and the validateWall result
    // the row expects.
    const char* name;
    std::vector<PlanWindow> windows;
    std::vector<PlanDoor> doors;
    bool valid;
};

PlanWindow window(float x, float width, float sill, float height)
{
    PlanWindow w;
    w.x = x;
    w.width = width;
    // A fixed depth and dx of 1 give each window a direction.
    w.depth = 20;
    w.dx = 1;
    w.sill = sill;
    w.height = height;
    return w;
}

PlanDoor door(float x, float width, float height)
{
    PlanDoor d;
    d.x = x;
    // Both widths are set equal.
    d.width = d.width2 = width;
    d.dx = 1;
    d.height = height;
    return d;
}

TEST(PlanModel, ValidateWallChecksHeightOverlapWidthAndSpacing)
{
    // Wall (0,0)-(200,0), height 175.
    const OpeningCase cases[] = {
        {"window top at the wall's top", {window(50, 40, 75, 100)}, {}, false},
        {"window top 1 below", {window(50, 40, 74, 100)}, {}, true},
        {"window top half a unit below", {window(50, 40, 74.5f, 100)}, {}, false},
        {"windows touching end to end", {window(50, 40, 50, 60), window(90, 40, 50, 60)}, {}, false},
        {"windows apart", {window(50, 40, 50, 60), window(95, 40, 50, 60)}, {}, true},
        {"windows stacked at different sills", {window(100, 40, 10, 40), window(100, 40, 100, 40)},
         {}, false},
        {"overlapping doors", {}, {door(50, 60, 150), door(80, 60, 150)}, false},
        {"door as wide as the wall", {}, {door(100, 200, 150)}, true},
        {"door a little wider", {}, {door(100, 200.01f, 150)}, false},
        {"door and window side by side", {window(150, 40, 80, 60)}, {door(50, 60, 150)}, true},
        {"door top at the wall's top", {}, {door(100, 60, 175)}, false},
    };
    for (const OpeningCase& c : cases) {
        PlanModel plan;
        const int w = givenWall(plan, 0, 0, 200, 0);
        for (const PlanWindow& o : c.windows)
            plan.findWall(w)->windows.push_back(o);
        for (const PlanDoor& o : c.doors)
            plan.findWall(w)->doors.push_back(o);
        EXPECT_EQ(plan.validateWall(w), c.valid) << c.name;
        // Validation leaves the wall's length untouched.
        EXPECT_FLOAT_EQ(plan.getWall(w).length, 200.f);
    }
}

TEST(PlanModel, BreakWallLeavesAGapAndSharesTheOpenings)
{
    struct Case
    {
        float length;
        float pieces;
    } cases[] = {{40, 17}, {4, 1}};
    for (const Case& c : cases) {
        PlanModel plan;
        const int w = givenWall(plan, 0, 0, c.length, 0, 20, 175);
        // The window sits at 0.2 of the length and the door at 0.8, so the two fall on opposite
        // sides of the break at the middle.
        plan.addWindowRecord(w, c.length * 0.2f, 0, 1, 20, 1, 0);
        plan.addDoorRecord(w, c.length * 0.8f, 0, 1, 1, 1, 0);
        ASSERT_TRUE(plan.breakWall(w, c.length / 2, 5));
        ASSERT_EQ(plan.walls().size(), 2u);
        for (const auto& [id, wall] : plan.walls()) {
            // Each piece is expected to have the tabled length, 17 or 1; even the 4-unit wall
            // yields two pieces.
            EXPECT_NEAR(plan.getWallLength(id), c.pieces, 1e-4f);
            EXPECT_EQ(wall.height, 175.f);
            // The piece whose corner1 is at x 0 keeps the window, and the other piece keeps the
            // door.
            const bool first = plan.getCorner(wall.corner1).x == 0.f;
            EXPECT_EQ(wall.windows.size(), first ? 1u : 0u);
            EXPECT_EQ(wall.doors.size(), first ? 0u : 1u);
        }
    }
}

TEST(PlanModel, BreakWallRefusesPointsOffOrNearTheEnds)
{
    // -5 and 45 lie off the 40-unit wall, and 2 and 39 lie close to its ends; each break is
    // refused and the plan's text is unchanged.
    for (float x : {-5.f, 45.f, 2.f, 39.f}) {
        PlanModel plan;
        givenWall(plan, 0, 0, 40, 0);
        const std::string before = planText(plan);
        EXPECT_FALSE(plan.breakWall(0, x, 0)) << x;
        EXPECT_EQ(planText(plan), before);
    }
}

TEST(PlanModel, MovingAWallEndKeepsItsOpenings)
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 100, 0);
    const int other = givenWall(plan, 100, 0, 100, 100);
    PlanWindow* win = plan.addWindowRecord(w, 30, 0, 20, 20, 1, 0);
    win->sill = 50;
    plan.addDoorRecord(w, 70, 0, 20, 20, 1, 0)->side = 0;

    // (0, 0) had only this wall, so moving the end to (-50, 0) erases it and leaves 3 corners; the
    // length becomes 150.
    ASSERT_TRUE(plan.moveFirstCornerTo(w, -50, 0));
    const PlanWall moved = plan.getWall(w);
    EXPECT_EQ(moved.windows.size(), 1u);
    // The opening fields set after creation, sill and side, survive the move.
    EXPECT_EQ(moved.windows.front().sill, 50.f);
    ASSERT_EQ(moved.doors.size(), 1u);
    EXPECT_EQ(moved.doors.front().side, 0);
    EXPECT_FLOAT_EQ(plan.getWallLength(w), 150.f);
    EXPECT_EQ(plan.corners().size(), 3u); // the old free corner went
    // The corner shared with the second wall still holds both links.
    EXPECT_EQ(plan.getCorner(moved.corner2).links.size(), 2u);

    // An end cannot land on the wall's other end.
    const std::string before = planText(plan);
    // 100.2 is within 0.5 of the second corner at (100, 0), so it would land on the wall's other
    // end.
    EXPECT_FALSE(plan.moveFirstCornerTo(w, 100.2f, 0));
    EXPECT_FALSE(plan.reattachSecondCorner(other, plan.getWall(other).corner1));
    EXPECT_EQ(planText(plan), before);
}

TEST(PlanModel, MissingIdsChangeNothing)
{
    PlanModel plan;
    givenWall(plan, 0, 0, 100, 0);
    const std::string before = planText(plan);
    const auto corners = plan.corners().size();
    const int missing = 42;
    // Each missing id gives a sentinel (id -1, -1, -1.f, false or nullptr) and leaves the plan's
    // text and corner count as they were.
    EXPECT_EQ(plan.getWall(missing).id, -1);
    EXPECT_EQ(plan.getCorner(missing).id, -1);
    EXPECT_EQ(plan.firstCorner(missing).id, -1);
    EXPECT_EQ(plan.otherCorner(missing, 0), -1);
    EXPECT_EQ(plan.getWallLength(missing), -1.f);
    EXPECT_FALSE(plan.setWallHeight(missing, 1));
    EXPECT_FALSE(plan.setWallThickness(missing, 1));
    EXPECT_FALSE(plan.setWallThicknessMetres(missing, 1));
    EXPECT_FALSE(plan.removeWall(missing));
    EXPECT_FALSE(plan.reattachFirstCorner(missing, 0));
    EXPECT_FALSE(plan.reattachFirstCorner(0, missing));
    EXPECT_FALSE(plan.moveSecondCornerTo(missing, 5, 5));
    EXPECT_FALSE(plan.validateWall(missing));
    EXPECT_FALSE(plan.breakWall(missing, 50, 0));
    EXPECT_EQ(plan.addWindowRecord(missing, 0, 0, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(plan.windowNear(missing, 0, 0), nullptr);
    EXPECT_EQ(plan.doorNear(missing, 0, 0, 20), nullptr);
    PlanWindow stray;
    // A window that belongs to no wall is treated like a missing id.
    EXPECT_EQ(plan.wallOfWindow(&stray), -1);
    EXPECT_FALSE(plan.removeWindowRecord(&stray));
    EXPECT_EQ(planText(plan), before);
    EXPECT_EQ(plan.corners().size(), corners);
}

TEST(PlanModel, OpeningRecordsAreFoundByPlaceAndIdentity)
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 200, 0);
    PlanWindow* near = plan.addWindowRecord(w, 50, 0, 40, 20, 1, 0);
    PlanWindow* far = plan.addWindowRecord(w, 150, 0, 40, 20, 1, 0);
    PlanDoor* d = plan.addDoorRecord(w, 100, 0, 30, 30, 1, 0);
    EXPECT_EQ(plan.windowNear(w, 60, 5), near);
    // -9 is on the other side of the wall, still within half the depth of 20.
    EXPECT_EQ(plan.windowNear(w, 140, -9), far);
    EXPECT_EQ(plan.windowNear(w, 60, 11), nullptr); // beyond half the depth
    EXPECT_EQ(plan.doorNear(w, 100, 8, 20), d);
    // The door 8 off the wall is found with a last argument of 20 but not with 10.
    EXPECT_EQ(plan.doorNear(w, 100, 8, 10), nullptr);
    EXPECT_EQ(plan.wallOfDoor(d), w);

    plan.setWallThicknessMetres(w, 0.4f);
    EXPECT_FLOAT_EQ(plan.getWall(w).thickness, 25.f);
    // The test expects a thickness of 25, and the window's depth follows the new thickness.
    EXPECT_FLOAT_EQ(near->depth, 25.f);

    EXPECT_TRUE(plan.removeWindowRecord(near));
    EXPECT_EQ(plan.getWall(w).windows.size(), 1u);
    // The other window at 150 stays; only the removed one is gone.
    EXPECT_EQ(plan.windowNear(w, 60, 5), nullptr);
}

TEST(PlanModel, CopiesAndSnapshotsKeepEveryField)
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 200, 0);
    PlanDoor* d = plan.addDoorRecord(w, 100, 0, 30, 30, 1, 0);
    d->side = 0;
    d->facing = 0;
    // getWall returns a copy; the address check shows it does not point into the plan.
    const PlanWall copy = plan.getWall(w);
    EXPECT_EQ(copy.doors.front().side, 0);
    EXPECT_EQ(copy.doors.front().facing, 0);
    EXPECT_NE(&copy.doors.front(), d);

    const PlanSnapshot snap = plan.snapshot();
    const std::string before = planText(plan);
    plan.clear();
    EXPECT_EQ(plan.nextWallId(), 0);
    plan.restore(snap);
    EXPECT_EQ(planText(plan), before);
    // restore brings back the id counter as well as the walls: after clear it is 0, after restore
    // it is 1.
    EXPECT_EQ(plan.nextWallId(), 1);
}

} // namespace
