// The plan scene driven by scripted input messages, as the plan view sends
// them through the input collector: drawing chains, clicks without travel,
// wheel zoom, Delete, wall-end drags, right clicks and the menu commands.
#include "plan2d/doc/I2DScene.h"

#include "tests/plan2d/PlanTestUtil.h"
#include "input/HeldKeys.h"
#include "input/InputCollector.h"
#include "input/InputSink.h"
#include "input/VirtualKeys.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 2;
// Button indices go to onButtonDown and onButtonUp, and the MK_ values are the flags passed with a
// move while that button is held. That is how drag() and the right-drag cases tell the collector a
// button is down during travel.
constexpr int MK_LBUTTON = 1;
constexpr int MK_RBUTTON = 2;

// A scene on an 800x600 picture at zoom 1 without pan, so window pixels are
// plan units; input goes through a collector of its own.
struct SceneFixture : InputSink
{
    // The collector is built on this fixture's HeldKeys, so key() and the Ctrl case in the Delete
    // test decide which keys it sees as held.
    SceneFixture() : picture(800, 600), collector(keys)
    {
        // The document maps window pixels to plan units through this picture, so the view must be
        // set before any input is dispatched.
        scene.document().setWindow(&picture);
        scene.registerInputHandlers();
        collector.setSink(this);
        // Every message box is caught, its text recorded in boxes and answered with IDOK, so
        // refused edits can be checked without a dialog. The destructor restores the previous
        // function.
        previousBox = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            boxes.push_back(text);
            return win::IDOK;
        });
    }
    ~SceneFixture() override { win::setMessageBoxFunction(previousBox); }

    // Each message the collector emits is passed straight to the scene's dispatcher. The
    // dispatcher only acts on it because registerInputHandlers ran in the constructor.
    void onInput(IInputMsg message) override { scene.dispatcher().dispatch(message); }

    void press(int x, int y, int button = kLeft) { collector.onButtonDown(x, y, 2, button); }
    void release(int x, int y, int button = kLeft) { collector.onButtonUp(x, y, 2, button); }
    // The collector's move entry takes the flags first and y before x, so the arguments are
    // reordered here.
    void move(int x, int y, int flags = 0) { collector.onMouseMove(flags, y, 2, x); }
    // The cursor moves to the point first, and press and release share its position. The click has
    // no travel, so it counts as a click and not as a drag.
    void click(int x, int y)
    {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    // The path goes through the midpoint with the left-button flag, for example (230,305) for
    // drag(200,300,260,310). After the release there is one more move with no flags.
    void drag(int x1, int y1, int x2, int y2)
    {
        move(x1, y1);
        press(x1, y1);
        move((x1 + x2) / 2, (y1 + y2) / 2, MK_LBUTTON);
        move(x2, y2, MK_LBUTTON);
        release(x2, y2);
        move(x2, y2);
    }
    // With no move between press and release the right button makes a click, which opens a menu.
    // The right-drag cases add moves and get a pan instead.
    void rightClick(int x, int y)
    {
        move(x, y);
        press(x, y, kRight);
        release(x, y, kRight);
    }
    // The key is held in HeldKeys before onKeyDown and released before onKeyUp, so the held state
    // matches each message.
    void key(int code)
    {
        keys.press(code);
        collector.onKeyDown(code, 2);
        keys.release(code);
        collector.onKeyUp(code);
    }
    // The chain ends with a right click on its first point. A list that repeats the first point,
    // as in the closed square, closes the loop.
    void drawChain(std::initializer_list<PlanPoint> points)
    {
        scene.startDrawing();
        for (PlanPoint p : points)
            click(int(p.x), int(p.y));
        rightClick(int(points.begin()->x), int(points.begin()->y));
    }
    PlanModel& plan() { return scene.document().plan(); }
    std::size_t undoSteps() { return scene.document().history().undoStack().size(); }
    std::size_t redoSteps() { return scene.document().history().redoStack().size(); }
    // Windows and doors belong to walls, so both counts sum over every wall.
    std::size_t windowCount()
    {
        std::size_t n = 0;
        for (const auto& [id, w] : plan().walls())
            n += w.windows.size();
        return n;
    }
    std::size_t doorCount()
    {
        std::size_t n = 0;
        for (const auto& [id, w] : plan().walls())
            n += w.doors.size();
        return n;
    }

    ClientPicture picture;
    I2DScene scene;
    HeldKeys keys;
    InputCollector collector;
    std::vector<std::string> boxes;
    win::MessageBoxFunction previousBox;
};

// One wall (100,300)-(500,300) with a window centred at 200 and a door at 400.
void givenWallWithOpenings(SceneFixture& f)
{
    // In plan units 62.5 make a metre, as the 0.9 m comment shows with 56.25. The door's 131.25 is
    // 2.1 m, and the later checks use the same scale.
    const int wall = givenWall(f.plan(), 100, 300, 500, 300);
    PlanWindow* w = f.plan().addWindowRecord(wall, 200, 300, 62.5f, 20, 1, 0);
    w->height = 56.25f; // 0.9 m
    w->sill = 50;
    PlanDoor* d = f.plan().addDoorRecord(wall, 400, 300, 56.25f, 56.25f, 1, 0);
    d->height = 131.25f;
}

TEST(I2DScene, DrawsAClosedChainAndARightPressEndsItWithoutAMenu)
{
    SceneFixture f;
    // The fifth point repeats the first, so four walls share four corners instead of five.
    f.drawChain({{100, 100}, {400, 100}, {400, 300}, {100, 300}, {100, 100}});
    EXPECT_EQ(f.plan().walls().size(), 4u);
    EXPECT_EQ(f.plan().corners().size(), 4u);
    EXPECT_FALSE(f.scene.drawing());
    // The right click that ended the chain opens no menu. The next one, on empty plan, opens the
    // start menu.
    EXPECT_EQ(f.scene.popupKind(), I2DScene::POPUP_NONE_AFTER_DRAW);
    EXPECT_EQ(f.undoSteps(), 4u); // one per committed wall

    // Ending a chain with a right drag opens no menu either, and the next
    // right click opens its menu again.
    f.rightClick(700, 500);
    ASSERT_EQ(f.scene.popupKind(), I2DScene::POPUP_START);
    f.scene.startDrawing();
    // A single click places the new chain's first corner. The right press then travels 20 pixels
    // before release, so the chain ends with a right drag.
    f.click(600, 500);
    f.press(600, 500, kRight);
    f.move(620, 520, MK_RBUTTON);
    f.release(620, 520, kRight);
    EXPECT_EQ(f.scene.popupKind(), I2DScene::POPUP_NONE);
    f.rightClick(700, 500);
    EXPECT_EQ(f.scene.popupKind(), I2DScene::POPUP_START);

    // A point 6 pixels off the start's vertical is squared onto it.
    f.drawChain({{600, 100}, {606, 250}});
    // The newest corner has the id just below nextCornerId().
    const PlanCorner end = f.plan().getCorner(f.plan().nextCornerId() - 1);
    EXPECT_FLOAT_EQ(end.x, 600.f);
}

TEST(I2DScene, EveryWayOfEndingAChainRemovesTheCornerLeftWithoutWalls)
{
    struct Case
    {
        const char* how;
        std::function<void(SceneFixture&)> end;
    } cases[] = {
        {"right press", [](SceneFixture& f) { f.rightClick(50, 50); }},
        {"end drawing", [](SceneFixture& f) { f.scene.endDrawing(); }},
        {"clear", [](SceneFixture& f) { f.scene.clearPlan(); }},
        {"undo", [](SceneFixture& f) { f.scene.undo(); }},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        // A wall already exists, so the check below covers its corners too, and they must keep
        // their links.
        givenWall(f.plan(), 100, 500, 300, 500);
        f.scene.startDrawing();
        // Starting a chain and clicking once leaves a corner with no walls. Each way of ending the
        // chain must remove it.
        f.click(600, 100); // the chain's first corner, no wall yet
        if (std::string(c.how) == "undo")
            f.click(700, 100); // a wall, whose step holds the bare corner
        c.end(f);
        for (const auto& [id, corner] : f.plan().corners())
            EXPECT_FALSE(corner.links.empty()) << c.how << ": corner " << id;
        EXPECT_FALSE(f.scene.drawing()) << c.how;
    }
}

TEST(I2DScene, AClickWithoutTravelLeavesPlanAndHistoryAsTheyWere)
{
    struct Case
    {
        const char* target;
        // For the wall cases the selecting click is 5 pixels off the wall line. The second press
        // lands on the wall's body or on its end at (500,300).
        PlanPoint select; // the click that selects
        PlanPoint press;  // the click on the selection
    } cases[] = {
        {"window", {200, 300}, {200, 300}},
        {"door", {400, 302}, {400, 302}},
        {"wall body", {300, 305}, {300, 300}},
        {"wall end", {300, 305}, {500, 300}},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        givenWallWithOpenings(f);
        // Pushing and then undoing leaves one redo step. The click may neither push an undo step
        // nor clear that redo step.
        f.scene.document().pushUndo();
        f.scene.document().undo(); // one step to redo
        f.click(int(c.select.x), int(c.select.y));
        // The plan is captured after the selecting click, so only the second click is under test.
        const std::string before = planText(f.plan());
        f.click(int(c.press.x), int(c.press.y));
        EXPECT_EQ(planText(f.plan()), before) << c.target;
        EXPECT_EQ(f.undoSteps(), 0u) << c.target;
        EXPECT_EQ(f.redoSteps(), 1u) << c.target;
    }
}

TEST(I2DScene, DraggingTheSelectedWindowMovesItAlongItsWallInOneStep)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    f.click(200, 300);
    ASSERT_NE(f.scene.selectedWindow(), 0);
    // The wall runs along y = 300, so the end point (260,310) projects to x = 260, y = 300. Both
    // moves together make one undo step.
    f.drag(200, 300, 260, 310);
    const PlanWindow& w = f.plan().walls().begin()->second.windows.front();
    EXPECT_NEAR(w.x, 260.f, 0.5f);
    EXPECT_NEAR(w.y, 300.f, 0.5f);
    EXPECT_EQ(f.undoSteps(), 1u);
    f.scene.undo();
    EXPECT_NEAR(f.plan().walls().begin()->second.windows.front().x, 200.f, 0.5f);
}

TEST(I2DScene, APlacementClickOnTheSelectedWallPlacesWithoutMovingIt)
{
    SceneFixture f;
    givenWall(f.plan(), 100, 300, 500, 300);
    f.click(300, 305);
    ASSERT_TRUE(f.scene.wallSelected());
    f.scene.requestWindowPlacement();
    f.move(300, 300);
    f.press(300, 300);
    // The release is 20 pixels from the press, so it is not a click.
    f.move(300, 320, MK_LBUTTON); // a shaky hand while placing
    f.release(300, 320);
    EXPECT_TRUE(f.scene.windowPlacementPending()); // the release travelled: no click, nothing placed
    EXPECT_EQ(f.windowCount(), 0u);
    // The wall's first corner is still at y = 300, so the travelling press placed nothing and did
    // not drag the selected wall either.
    EXPECT_FLOAT_EQ(f.plan().firstCorner(f.plan().walls().begin()->first).y, 300.f);
    f.click(300, 300);
    EXPECT_FALSE(f.scene.windowPlacementPending());
    EXPECT_EQ(f.windowCount(), 1u);
    EXPECT_FLOAT_EQ(f.plan().firstCorner(f.plan().walls().begin()->first).y, 300.f);
    EXPECT_EQ(f.undoSteps(), 1u);
}

TEST(I2DScene, WheelZoomStaysWithinItsLimitsAndKeepsThePointUnderTheCursor)
{
    SceneFixture f;
    const PlanPoint cursor{520, 170};
    f.move(int(cursor.x), int(cursor.y));
    // Twenty steps in, each of +120, run past the cap. Forty steps out run past the lower cap.
    for (int i = 0; i < 20; ++i) {
        // Each step keeps the plan point under the cursor, to within the
        // truncation of the offsets to whole units.
        const PlanPoint before = f.scene.document().windowToWorld(cursor);
        f.collector.onMouseWheel(120, 2);
        const PlanPoint after = f.scene.document().windowToWorld(cursor);
        EXPECT_NEAR(after.x, before.x, 1.f) << i;
        EXPECT_NEAR(after.y, before.y, 1.f) << i;
    }
    // 1.2^11 is about 7.43, the value twenty steps in end at. 0.8^5, about 0.328, is where forty
    // steps out end.
    EXPECT_NEAR(f.scene.document().zoom(), std::pow(1.2f, 11.f), 1e-3f);
    for (int i = 0; i < 40; ++i)
        f.collector.onMouseWheel(-120, 2);
    EXPECT_NEAR(f.scene.document().zoom(), std::pow(0.8f, 5.f), 1e-3f);
}

TEST(I2DScene, DeleteRemovesOnlyTheSelectedWallWithItsOpenings)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    // The second wall, at y = 100, must survive. Its first corner then shows which wall was
    // removed.
    givenWall(f.plan(), 100, 100, 500, 100);
    f.key(vk::DELETE_KEY); // nothing selected
    EXPECT_EQ(f.plan().walls().size(), 2u);
    EXPECT_EQ(f.undoSteps(), 0u);

    f.click(300, 305);
    // Ctrl is held in HeldKeys before its key-down, so the collector sees it held when Delete
    // arrives.
    f.keys.press(vk::CONTROL); // Delete with Ctrl held is not Delete
    f.collector.onKeyDown(vk::CONTROL, 2);
    f.key(vk::DELETE_KEY);
    f.keys.release(vk::CONTROL);
    f.collector.onKeyUp(vk::CONTROL);
    EXPECT_EQ(f.plan().walls().size(), 2u);

    // With Ctrl released, Delete removes the wall selected at (300,305), its window and its door
    // in one undo step. It also clears the selection to -1.
    f.key(vk::DELETE_KEY);
    ASSERT_EQ(f.plan().walls().size(), 1u);
    EXPECT_EQ(f.windowCount() + f.doorCount(), 0u);
    EXPECT_FLOAT_EQ(f.plan().firstCorner(f.plan().walls().begin()->first).y, 100.f);
    EXPECT_EQ(f.undoSteps(), 1u);
    EXPECT_EQ(f.scene.selectedWall(), -1);
}

TEST(I2DScene, DraggingAWallEndKeepsItsOpenings)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    f.click(300, 305);
    // The end moves from x = 500 to x = 600, so the wall from x = 100 becomes 500 units long.
    f.drag(500, 300, 600, 300);
    ASSERT_EQ(f.plan().walls().size(), 1u);
    const int wall = f.plan().walls().begin()->first;
    EXPECT_NEAR(f.plan().getWallLength(wall), 500.f, 0.5f);
    EXPECT_EQ(f.windowCount(), 1u);
    EXPECT_EQ(f.doorCount(), 1u);
    EXPECT_EQ(f.undoSteps(), 1u);
}

TEST(I2DScene, TheRightClickTargetPicksTheContextMenu)
{
    struct Case
    {
        PlanPoint at;
        int popup;
        I2DScene::ClickedItem::Kind item;
    } cases[] = {
        {{300, 500}, I2DScene::POPUP_START, I2DScene::ClickedItem::NONE},
        {{300, 305}, I2DScene::POPUP_WALL, I2DScene::ClickedItem::WALL},
        {{200, 300}, I2DScene::POPUP_WINDOW, I2DScene::ClickedItem::WINDOW},
        {{400, 302}, I2DScene::POPUP_DOOR, I2DScene::ClickedItem::DOOR},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        givenWallWithOpenings(f);
        f.rightClick(int(c.at.x), int(c.at.y));
        // Each case is told apart by its x in the failure message.
        EXPECT_EQ(f.scene.popupKind(), c.popup) << c.at.x;
        EXPECT_EQ(f.scene.rightClickedItem().kind, c.item) << c.at.x;
    }

    // A right drag pans and opens no menu.
    SceneFixture f;
    f.move(300, 300);
    f.press(300, 300, kRight);
    f.move(340, 280, MK_RBUTTON);
    f.move(350, 270, MK_RBUTTON);
    f.release(350, 270, kRight);
    EXPECT_EQ(f.scene.popupKind(), I2DScene::POPUP_NONE);
    // The cursor travelled +50 in x and -30 in y, and the pan moved by the opposite amounts, -50
    // and 30.
    EXPECT_EQ(f.scene.document().panX(), -50);
    EXPECT_EQ(f.scene.document().panY(), 30);
}

TEST(I2DScene, ReplacingTheWallsDropsTheSelectionAndTheRightClickedItem)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    // This step lets undo replace the walls, which must forget the right-clicked window.
    f.scene.document().pushUndo();
    f.rightClick(200, 300);
    ASSERT_EQ(f.scene.rightClickedItem().kind, I2DScene::ClickedItem::WINDOW);
    f.scene.undo();
    EXPECT_EQ(f.scene.rightClickedItem().kind, I2DScene::ClickedItem::NONE);
    f.scene.redo();
    // After the undo the window is no longer the clicked item, so this delete leaves it in place.
    f.scene.deleteClickedWindow(); // nothing to delete any more
    EXPECT_EQ(f.windowCount(), 1u);
    f.rightClick(300, 305);
    f.scene.redo();
    // The only wall is still there after this delete. So the redo left no wall selected, although
    // the right click had chosen one.
    f.scene.deleteSelectedWall();
    EXPECT_EQ(f.plan().walls().size(), 1u);
}

TEST(I2DScene, SizeEditsCheckTheWallAndIgnoreNegativeValues)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    f.rightClick(200, 300);
    EXPECT_FLOAT_EQ(f.scene.clickedWindowHeightMetres(), 0.9f);
    f.scene.editWindowHeight(1.2f);
    // 1.2 m times 62.5 units per metre gives 75.
    EXPECT_FLOAT_EQ(f.plan().walls().begin()->second.windows.front().height, 75.f);
    EXPECT_EQ(f.undoSteps(), 1u);

    // A negative width is ignored without a message box and without an undo step.
    f.scene.editWindowWidth(-1.f);
    EXPECT_EQ(f.undoSteps(), 1u);
    // 100 is far longer than the 400-unit wall, so the width stays at 62.5 and one message box is
    // shown.
    f.scene.editWindowWidth(100.f); // wider than the wall: refused, old width back
    EXPECT_FLOAT_EQ(f.plan().walls().begin()->second.windows.front().width, 62.5f);
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"窗户长度过长，没有修改成功！"}));

    f.rightClick(300, 305);
    // One metre is 62.5 units, below the door's top at 131.25, so the wall keeps its 175 (2.8 m).
    f.scene.editWallHeight(1.f); // below the door's top
    EXPECT_FLOAT_EQ(f.plan().walls().begin()->second.height, 175.f);
    EXPECT_EQ(f.boxes.back(), "修改不成功！可能原因有门高度低于窗户或门的高度！");
    const std::size_t steps = f.undoSteps();
    f.scene.setSelectedWallThickness(-0.1f);
    EXPECT_EQ(f.undoSteps(), steps);
    // 0.4 m times 62.5 gives a thickness of 25. The negative value just before it added no step.
    f.scene.setSelectedWallThickness(0.4f);
    EXPECT_FLOAT_EQ(f.plan().walls().begin()->second.thickness, 25.f);
}

TEST(I2DScene, BreakingAWallAfterZoomAndPanSplitsItWhereTheRightClickWas)
{
    SceneFixture f;
    givenWall(f.plan(), 100, 300, 500, 300);
    f.scene.document().setZoom(2.f);
    f.scene.document().setPan(40, -20);
    // The point is mapped through zoom 2 and the pan, so the right click has to be turned back
    // into plan units for the split to land near x = 220.
    const PlanPoint onScreen = f.scene.document().worldToWindow({220, 300});
    f.rightClick(int(onScreen.x), int(onScreen.y));
    ASSERT_EQ(f.scene.popupKind(), I2DScene::POPUP_WALL);
    f.scene.breakSelectedWall();
    ASSERT_EQ(f.plan().walls().size(), 2u);
    std::vector<float> xs;
    for (const auto& [id, c] : f.plan().corners())
        xs.push_back(c.x);
    std::sort(xs.begin(), xs.end());
    // After sorting, the outer corners are at 100 and 500. The two inner corners come from the
    // split, and their midpoint is the break point.
    EXPECT_NEAR((xs[1] + xs[2]) / 2, 220.f, 1.f);
}

TEST(I2DScene, DoorCommandsWorkOnTheRightClickedDoor)
{
    SceneFixture f;
    givenWallWithOpenings(f);
    f.rightClick(400, 302);
    f.scene.toggleClickedDoorSide();
    f.scene.flipClickedDoorFacing();
    const PlanDoor& d = f.plan().walls().begin()->second.doors.front();
    EXPECT_EQ(d.side, 0);
    EXPECT_EQ(d.facing, 0);
    EXPECT_FLOAT_EQ(d.dx, -1.f);
    f.scene.deleteClickedDoor();
    EXPECT_EQ(f.doorCount(), 0u);
    // Toggling the side, flipping the facing and deleting each add one step. A second delete finds
    // no clicked door and adds none.
    EXPECT_EQ(f.undoSteps(), 3u);
    f.scene.deleteClickedDoor(); // gone: nothing more
    EXPECT_EQ(f.undoSteps(), 3u);
}

} // namespace
