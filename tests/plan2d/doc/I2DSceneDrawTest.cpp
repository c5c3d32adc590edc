// The plan document: history and the dirty flag, the copy handed to house
// construction, placing and dragging openings by their serial (with the
// refusing colour), and the DXF underlay's loading and registration.
#include "plan2d/doc/I2DSceneDraw.h"

#include "tests/plan2d/doc/DocTestUtil.h"
#include "tests/plan2d/PlanTestUtil.h"
#include "cad/Layer.h"
#include "cad/RecordingCanvas.h"
#include "cad/View.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

TEST(I2DSceneDraw, UndoRedoMarkThePlanChangedAndOnlyARebuildClearsIt)
{
    I2DSceneDraw doc;
    EXPECT_FALSE(doc.undo());
    EXPECT_FALSE(doc.dirty()); // an empty history changes nothing

    doc.pushUndo();
    givenWall(doc.plan(), 0, 0, 100, 0);
    EXPECT_TRUE(doc.dirty());
    doc.rebuildWallOutlines();
    EXPECT_FALSE(doc.dirty());

    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.dirty());
    EXPECT_TRUE(doc.plan().walls().empty());
    doc.rebuildWallOutlines(); // no walls: stays changed
    EXPECT_TRUE(doc.dirty());

    doc.setDirty(false);
    ASSERT_TRUE(doc.redo());
    EXPECT_TRUE(doc.dirty());
    EXPECT_EQ(doc.plan().walls().size(), 1u);
    EXPECT_FALSE(doc.redo());
}

TEST(I2DSceneDraw, HandOverCopyCarriesEveryOutlineOnlyWhenChanged)
{
    I2DSceneDraw doc;
    doc.pushUndo();
    const int a = givenWall(doc.plan(), 0, 0, 100, 0);
    const int b = givenWall(doc.plan(), 100, 0, 100, 100);
    PlanModel copy;
    ASSERT_TRUE(doc.planForHouse(copy));
    EXPECT_FALSE(doc.dirty());
    ASSERT_EQ(copy.outlines().size(), 2u);
    EXPECT_EQ(copy.outlines().at(a).size(), 3u); // two sides and the free end's cap
    EXPECT_EQ(copy.outlines().at(b).size(), 3u);
    EXPECT_EQ(copy.walls().size(), 2u);
    EXPECT_EQ(copy.nextWallId(), doc.plan().nextWallId());
    PlanModel again;
    EXPECT_FALSE(doc.planForHouse(again));

    // A cleared plan stays changed and hands over an empty plan.
    doc.pushUndo();
    doc.plan().clear();
    ASSERT_TRUE(doc.planForHouse(copy));
    EXPECT_TRUE(copy.walls().empty());
    EXPECT_TRUE(copy.outlines().empty());
    EXPECT_TRUE(doc.dirty());
}

TEST(I2DSceneDraw, UnreadablePlanFileLeavesThePlanButMarksItChanged)
{
    I2DSceneDraw doc;
    givenWall(doc.plan(), 0, 0, 100, 0);
    const std::string before = planText(doc.plan());
    EXPECT_FALSE(doc.loadPlanFile(fixture("no-such-plan.txt")));
    EXPECT_EQ(planText(doc.plan()), before);
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.loadPlanFile(fixture("two_rooms.txt")));
    EXPECT_EQ(doc.plan().walls().size(), 7u);
}

TEST(I2DSceneDraw, PlacingWithNoWallUnderTheCursorDoesNothing)
{
    DocFixture f;
    givenWall(f.doc.plan(), 0, 0, 200, 0);
    f.doc.draw();
    const QImage before = f.picture.image().copy();
    const int changes = f.changes;
    EXPECT_FALSE(f.doc.placeWindow(f.pixel(300, 50), true)); // the foot falls beyond the wall
    EXPECT_FALSE(f.doc.placeDoor(f.pixel(300, 0), true));
    EXPECT_EQ(f.picture.image(), before);
    EXPECT_EQ(f.changes, changes);
    EXPECT_TRUE(f.doc.history().undoStack().empty());
    EXPECT_TRUE(f.doc.plan().getWall(0).windows.empty());
}

TEST(I2DSceneDraw, PlacingOpeningsUsesTheDefaultsAndTheWallsDirection)
{
    DocFixture f;
    const int wall = givenWall(f.doc.plan(), 200, 0, 0, 0, 24);
    EXPECT_TRUE(f.doc.placeWindow(f.pixel(60, 30), false)); // preview only
    EXPECT_TRUE(f.doc.plan().getWall(wall).windows.empty());
    EXPECT_GT(f.countColour(0, 0, 255), 0);

    ASSERT_TRUE(f.doc.placeWindow(f.pixel(60, 30), true));
    ASSERT_TRUE(f.doc.placeDoor(f.pixel(150, -5), true));
    const PlanWall w = f.doc.plan().getWall(wall);
    ASSERT_EQ(w.windows.size(), 1u);
    ASSERT_EQ(w.doors.size(), 1u);
    const PlanWindow& win = w.windows.front();
    EXPECT_FLOAT_EQ(win.x, 60);
    EXPECT_FLOAT_EQ(win.y, 0);
    EXPECT_FLOAT_EQ(win.dx, 200);
    EXPECT_FLOAT_EQ(win.dy, 0);
    EXPECT_FLOAT_EQ(win.width, 62.5f);
    EXPECT_FLOAT_EQ(win.depth, 24);
    EXPECT_FLOAT_EQ(win.height, 75);
    EXPECT_FLOAT_EQ(win.sill, 50);
    const PlanDoor& door = w.doors.front();
    EXPECT_FLOAT_EQ(door.dx, -200);
    EXPECT_FLOAT_EQ(door.width, 56.25f);
    EXPECT_FLOAT_EQ(door.width2, 56.25f);
    EXPECT_FLOAT_EQ(door.height, 131.25f);
    EXPECT_EQ(door.side, 1);
    EXPECT_EQ(f.doc.history().undoStack().size(), 2u);
    EXPECT_TRUE(f.doc.dirty());
}

TEST(I2DSceneDraw, DraggingOntoAWallTooShortShowsTheRefusingColour)
{
    DocFixture f;
    const int longWall = givenWall(f.doc.plan(), -150, 0, 150, 0);
    const int shortWall = givenWall(f.doc.plan(), -20, 120, 20, 120);
    PlanWindow* w = f.doc.plan().addWindowRecord(longWall, 0, 0, 62.5f, 20, 300, 0);
    w->height = 75;
    w->sill = 50;
    const int serial = w->serial;

    ASSERT_TRUE(f.doc.dragWindow(serial, f.pixel(5, 118)));
    int holder = -1;
    ASSERT_NE(f.doc.plan().findWindow(serial, &holder), nullptr);
    EXPECT_EQ(holder, shortWall); // re-homed live, serial kept
    EXPECT_GT(f.countColour(255, 255, 0), 0);
    EXPECT_EQ(f.countColour(255, 0, 0), 0);

    ASSERT_TRUE(f.doc.dragWindow(serial, f.pixel(40, 5)));
    f.doc.plan().findWindow(serial, &holder);
    EXPECT_EQ(holder, longWall);
    EXPECT_GT(f.countColour(255, 0, 0), 0);
    EXPECT_EQ(f.countColour(255, 255, 0), 0);
}

TEST(I2DSceneDraw, HandlesOfReplacedRecordsFindNothing)
{
    DocFixture f;
    const int wall = givenWall(f.doc.plan(), 0, 0, 200, 0);
    f.doc.pushUndo();
    ASSERT_TRUE(f.doc.placeDoor(f.pixel(100, 0), true));
    const int serial = f.doc.plan().getWall(wall).doors.front().serial;
    ASSERT_TRUE(f.doc.undo());
    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(f.doc.plan().findDoor(serial), nullptr);
    EXPECT_FALSE(f.doc.dragDoor(serial, f.pixel(100, 0)));
    f.doc.draw();
    const QImage before = f.picture.image().copy();
    f.doc.highlightDoor(serial);
    EXPECT_EQ(f.picture.image(), before);
}

TEST(I2DSceneDraw, OpeningWithoutDirectionDrawsNoSymbol)
{
    DocFixture f;
    const int wall = givenWall(f.doc.plan(), 0, 0, 200, 0);
    f.doc.plan().addWindowRecord(wall, 100, 0, 62.5f, 20, 0, 0);
    f.doc.plan().addDoorRecord(wall, 50, 0, 56.25f, 56.25f, 0, 0);
    f.doc.draw();
    EXPECT_GT(f.countColour(255, 255, 255), 0);
    EXPECT_EQ(f.countColour(0, 0, 255), 0);
}

TEST(I2DSceneDraw, CommittedWallStepIsMergedIntoThePlan)
{
    DocFixture f;
    givenWall(f.doc.plan(), 0, 0, 200, 0);
    f.doc.drawWallStep({100, -100}, {100, 100}, 20, false); // preview only
    EXPECT_EQ(f.doc.plan().walls().size(), 1u);
    EXPECT_GT(f.countColour(255, 0, 0), 0);
    f.doc.drawWallStep({100, -100}, {100, 100}, 20, true);
    EXPECT_EQ(wallLines(f.doc.plan()), (Lines{"0,0-100,0/20", "100,-100-100,0/20",
                                              "100,0-100,100/20", "100,0-200,0/20"}));
    for (const auto& [id, w] : f.doc.plan().walls())
        EXPECT_FLOAT_EQ(w.height, 175.f); // 2.8 m
}

TEST(I2DSceneDraw, TransformFollowsThePicturesSize)
{
    DocFixture f(640, 400);
    f.doc.setPan(0, 0);
    f.doc.setZoom(2);
    EXPECT_EQ(f.doc.worldToWindow({0, 0}).x, 320 - 320 * 2);
    f.picture.resize(800, 600);
    EXPECT_EQ(f.doc.worldToWindow({0, 0}).x, 400 - 400 * 2);
}

TEST(I2DSceneDraw, NothingIsDrawnBeforeThereIsAPicture)
{
    I2DSceneDraw doc;
    givenWall(doc.plan(), 0, 0, 200, 0);
    doc.draw();
    doc.highlightWall(0);
    EXPECT_TRUE(doc.placeWindow({100, 0}, true)); // still places
    EXPECT_EQ(doc.plan().getWall(0).windows.size(), 1u);
}

// The window pixels of the underlay's line closest to the vertical x = 5400 mm.
std::vector<double> partitionLine(I2DSceneDraw& doc, double expectedX)
{
    VorIRI::RecordingCanvas canvas;
    doc.underlay()->draw(canvas);
    std::vector<double> best;
    for (const auto& call : canvas.shapes())
        if (call.op == "line" && call.args.size() == 4 && call.args[0] == call.args[2] &&
            (best.empty() || std::fabs(call.args[0] - expectedX) < std::fabs(best[0] - expectedX)))
            best = call.args;
    return best;
}

TEST(I2DSceneDraw, UnderlayStaysOnTheWallsTracedOverItAtEveryZoom)
{
    ScopedWorkingFolder folder;
    DocFixture f;
    f.doc.setPan(0, 0);
    ASSERT_TRUE(f.doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    // The drawing's centre lands on the plan point at the pan (the origin);
    // the partition's centre line runs at plan x 25 from y -100 to 100. Zoom
    // steps move both pans together.
    for (float zoom : {1.f, 2.f, 0.5f, 3.25f}) {
        f.doc.setZoom(zoom);
        const int shift = static_cast<int>(zoom * 10);
        f.doc.setPan(-shift, shift);
        f.doc.setUnderlayPan(-shift, shift);
        const PlanPoint top = f.pixel(25, -100);
        const PlanPoint bottom = f.pixel(25, 100);
        const std::vector<double> line = partitionLine(f.doc, top.x);
        ASSERT_EQ(line.size(), 4u);
        EXPECT_NEAR(line[0], top.x, 1.0) << zoom;
        EXPECT_NEAR(std::min(line[1], line[3]), top.y, 1.0) << zoom;
        EXPECT_NEAR(std::max(line[1], line[3]), bottom.y, 1.0) << zoom;
    }
    // Panning the plan alone moves the walls, not the drawing.
    const std::vector<double> before = partitionLine(f.doc, f.pixel(25, -100).x);
    f.doc.setPan(f.doc.panX() + 40, f.doc.panY());
    EXPECT_EQ(partitionLine(f.doc, before[0]), before);
}

TEST(I2DSceneDraw, UnderlayPictureFollowsLayersZoomAndPan)
{
    ScopedWorkingFolder folder;
    DocFixture f;
    f.doc.setPan(0, 0);
    ASSERT_TRUE(f.doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    f.doc.draw();
    const int yellow = f.countColour(255, 255, 0); // the SITE layer
    ASSERT_GT(yellow, 0);
    const QImage shown = f.picture.image().copy();
    f.doc.draw();
    EXPECT_EQ(f.picture.image(), shown); // the same redraw, from the kept picture

    f.doc.underlay()->getLayers()[0]->show(false);
    f.doc.draw();
    EXPECT_EQ(f.countColour(255, 255, 0), 0);
    f.doc.underlay()->getLayers()[0]->show(true);
    f.doc.draw();
    EXPECT_EQ(f.picture.image(), shown);

    f.doc.setUnderlayPan(7, 0);
    f.doc.draw();
    EXPECT_NE(f.picture.image(), shown);
    f.doc.setUnderlayPan(0, 0);
    f.doc.setZoom(2);
    f.doc.draw();
    EXPECT_NE(f.picture.image(), shown);
    f.doc.removeCadUnderlay();
    f.doc.draw();
    EXPECT_EQ(f.countColour(255, 255, 0), 0);

    // Another drawing is drawn afresh, whatever address its view gets.
    f.doc.setZoom(1);
    ASSERT_TRUE(f.doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    f.doc.draw();
    EXPECT_EQ(f.picture.image(), shown);
    std::ifstream in(fixture("two_rooms.dxf"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string radius = "40\r\n500\r\n";
    ASSERT_NE(text.find(radius), std::string::npos);
    text.replace(text.find(radius), radius.size(), "40\r\n900\r\n");
    std::ofstream((folder.path() / "bigger_circle.dxf").string(), std::ios::binary) << text;
    ASSERT_TRUE(f.doc.loadCadUnderlay((folder.path() / "bigger_circle.dxf").string()));
    f.doc.draw();
    EXPECT_NE(f.picture.image(), shown);
}

TEST(I2DSceneDraw, UnreadableUnderlayIsDroppedWithAMessage)
{
    ScopedWorkingFolder folder;
    std::string shown, caption;
    const win::MessageBoxFunction previous = win::setMessageBoxFunction(
        [&](const std::string& text, const std::string& title, int) {
            shown = text;
            caption = title;
            return win::IDOK;
        });
    I2DSceneDraw doc;
    ASSERT_TRUE(doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    const VorIRI::View* first = doc.underlay();
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    EXPECT_NE(doc.underlay(), nullptr);
    (void)first; // the first view is gone; only one underlay at a time

    EXPECT_FALSE(doc.loadCadUnderlay(fixture("no-such-drawing.dxf")));
    EXPECT_EQ(doc.underlay(), nullptr);
    EXPECT_NE(shown.find("no-such-drawing.dxf"), std::string::npos);
    EXPECT_EQ(caption, "提示");
    win::setMessageBoxFunction(previous);
}

} // namespace
