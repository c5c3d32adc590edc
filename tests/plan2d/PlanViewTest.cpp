// The plan view's transform (pixel round trips at any zoom and pan) and the
// undo/redo history of plan snapshots.
#include "plan2d/PlanHistory.h"
#include "plan2d/PlanTransform.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The client size defaults to 800 by 600.
PlanTransform givenTransform(float zoom, int panX, int panY, int width = 800, int height = 600)
{
    PlanTransform t;
    t.zoom = zoom;
    t.panX = panX;
    t.panY = panY;
    t.clientWidth = width;
    t.clientHeight = height;
    return t;
}

TEST(PlanTransform, ScalesAboutTheClientCentreAfterThePan)
{
    // The odd size halves down to the centre (400, 300). A window point is centre + (plan point -
    // pan - centre) * zoom, so x = 400 + (110 - 10 - 400) * 2 = -200 and y = 300 + (80 + 20 - 300)
    // * 2 = -100.
    const PlanTransform t = givenTransform(2.f, 10, -20, 801, 601); // centre (400, 300)
    const PlanPoint w = t.worldToWindow({110, 80});
    EXPECT_FLOAT_EQ(w.x, 400 + (110 - 10 - 400) * 2.f);
    EXPECT_FLOAT_EQ(w.y, 300 + (80 + 20 - 300) * 2.f);
    // At zoom 1 with no pan the centre cancels out, so the window point equals the plan point.
    const PlanPoint identity = givenTransform(1.f, 0, 0).worldToWindow({37.5f, -12.f});
    EXPECT_FLOAT_EQ(identity.x, 37.5f);
    EXPECT_FLOAT_EQ(identity.y, -12.f);
}

TEST(PlanTransform, WindowPointsSurviveTheRoundTripAtAnyZoomAndPan)
{
    struct Case
    {
        float zoom;
        int panX, panY;
    } cases[] = {{1.f, 0, 0}, {0.5f, 0, 0}, {2.f, -120, 35}, {3.7f, 500, -800},
                 {0.13f, 7, 7}, {10.f, -3, 1999}};
    for (const Case& c : cases) {
        const PlanTransform t = givenTransform(c.zoom, c.panX, c.panY);
        // The points include ones outside the 800 by 600 client area, such as (-40, 1200).
        for (PlanPoint px : {PlanPoint{0, 0}, PlanPoint{17, 433}, PlanPoint{799, 599},
                             PlanPoint{-40, 1200}}) {
            const PlanPoint back = t.worldToWindow(t.windowToWorld(px));
            EXPECT_EQ(static_cast<int>(std::lround(back.x)), static_cast<int>(px.x)) << c.zoom;
            EXPECT_EQ(static_cast<int>(std::lround(back.y)), static_cast<int>(px.y)) << c.zoom;
            // The pixel tolerance grows with the zoom above 1.
            EXPECT_NEAR(back.x, px.x, 1e-3f * std::max(1.f, c.zoom));
        }
        const PlanPoint plan{123.25f, -45.5f};
        const PlanPoint again = t.windowToWorld(t.worldToWindow(plan));
        EXPECT_NEAR(again.x, plan.x, 1e-3f);
        EXPECT_NEAR(again.y, plan.y, 1e-3f);
    }
}

TEST(PlanHistory, UndoAndRedoStepThroughSnapshotsAndANewStepDropsRedo)
{
    PlanModel plan;
    PlanHistory history;
    EXPECT_FALSE(history.undo(plan)); // nothing to undo: nothing changes
    EXPECT_FALSE(history.redo(plan));

    givenWall(plan, 0, 0, 100, 0);
    const std::string one = planText(plan);
    // push stores the plan as it stands now, with one wall; the second wall is added afterwards
    // without a push.
    history.push(plan);
    givenWall(plan, 100, 0, 100, 100);
    const std::string two = planText(plan);

    // undo restores the pushed plan, and the later redo brings back two, so undo keeps the plan it
    // replaced for redo.
    ASSERT_TRUE(history.undo(plan));
    EXPECT_EQ(planText(plan), one);
    ASSERT_TRUE(history.redo(plan));
    EXPECT_EQ(planText(plan), two);

    ASSERT_TRUE(history.undo(plan));
    // Pushing after an undo empties the redo stack.
    history.push(plan);
    EXPECT_TRUE(history.redoStack().empty());
    EXPECT_FALSE(history.redo(plan));
}

TEST(PlanHistory, UndoBringsBackADoorsPreviousSide)
{
    PlanModel plan;
    PlanHistory history;
    const int wall = givenWall(plan, 0, 0, 200, 0);
    // A direction of -200 starts the door with side 1, as the undo check below expects.
    PlanDoor* door = plan.addDoorRecord(wall, 100, 0, 56.25f, 56.25f, -200, 0);
    const int serial = door->serial;
    history.push(plan);
    door->side = 0;
    ASSERT_TRUE(history.undo(plan));
    // The door is looked up again by serial after each restore rather than through the old
    // pointer.
    const PlanDoor* back = plan.findDoor(serial);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->side, 1);
    ASSERT_TRUE(history.redo(plan));
    EXPECT_EQ(plan.findDoor(serial)->side, 0);
}

} // namespace
