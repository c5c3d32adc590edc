// The plan document: history and the dirty flag, the copy handed to house
// construction, placing and dragging openings by their serial (with the
// refusing colour), and the DXF underlay's loading and registration.
#include "plan2d/doc/I2DSceneDraw.h"

#include "tests/plan2d/doc/DocTestUtil.h"
#include "tests/plan2d/PlanTestUtil.h"
#include "cad/Layer.h"
#include "cad/LineRaster.h"
#include "cad/RecordingCanvas.h"
#include "cad/QPainterCanvas.h"
#include "cad/View.h"
#include "PictureCompare.h"
#include "platform/win_gui/DeviceContext.h"
#include "platform/win/MessageBox.h"
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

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
    f.doc.setPan(-320, -200);
    ASSERT_TRUE(f.doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    // The drawing's centre lands on the plan point in the window's middle
    // (the origin);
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

    // Missing, a folder, and a drawing cut at half its length (inside a
    // section): each refused with the message, leaving no underlay.
    std::ifstream in(fixture("two_rooms.dxf"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream((folder.path() / "half.dxf").string(), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::filesystem::create_directory(folder.path() / "folder.dxf");
    for (const std::string& path : {fixture("no-such-drawing.dxf"), (folder.path() / "folder.dxf").string(),
                                    (folder.path() / "half.dxf").string()}) {
        ASSERT_TRUE(doc.loadCadUnderlay(fixture("two_rooms.dxf")));
        shown.clear();
        EXPECT_FALSE(doc.loadCadUnderlay(path)) << path;
        EXPECT_EQ(doc.underlay(), nullptr) << path;
        EXPECT_EQ(shown, "DXF文件读取失败：" + path);
        EXPECT_EQ(caption, "提示");
    }
    win::setMessageBoxFunction(previous);
}

} // namespace

namespace {

// A DXF drawing in millimetres: `lines` random lines inside a site of the
// given size, on one yellow layer, with the site as its extents.
std::string writeLinesDxf(const std::filesystem::path& path, int lines, double width, double height)
{
    std::ofstream out(path, std::ios::binary);
    auto pair = [&](int code, const std::string& value) { out << code << "\r\n" << value << "\r\n"; };
    for (const char* s : {"SECTION", "HEADER"})
        pair(s[0] == 'S' ? 0 : 2, s);
    pair(9, "$EXTMIN");
    pair(10, "0");
    pair(20, "0");
    pair(9, "$EXTMAX");
    pair(10, std::to_string(width));
    pair(20, std::to_string(height));
    pair(9, "$INSUNITS");
    pair(70, "4");
    pair(0, "ENDSEC");
    for (const char* t : {"0 SECTION", "2 TABLES", "0 TABLE", "2 LTYPE", "0 LTYPE", "2 CONTINUOUS", "0 ENDTAB",
                          "0 TABLE", "2 LAYER", "0 LAYER", "2 PLAN", "62 2", "6 CONTINUOUS", "0 ENDTAB",
                          "0 ENDSEC", "0 SECTION", "2 ENTITIES"}) {
        const std::string token(t);
        pair(std::stoi(token.substr(0, token.find(' '))), token.substr(token.find(' ') + 1));
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(0, width), y(0, height), step(-600, 600);
    for (int i = 0; i < lines; ++i) {
        const double ax = x(random), ay = y(random);
        pair(0, "LINE");
        pair(8, "PLAN");
        pair(10, std::to_string(ax));
        pair(20, std::to_string(ay));
        pair(11, std::to_string(std::clamp(ax + step(random), 0.0, width)));
        pair(21, std::to_string(std::clamp(ay + step(random), 0.0, height)));
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return path.string();
}

// A canvas that hands every call on and cannot tell what part shows: the
// view then draws every line, none passed over as out of sight.
class EveryLineCanvas : public VorIRI::Canvas {
public:
    explicit EveryLineCanvas(VorIRI::Canvas& to) : to_(to) {}
    void setPen(const VorIRI::Rgb& c, double w) override { to_.setPen(c, w); }
    void setTransform(const VorIRI::CanvasMatrix& m) override { to_.setTransform(m); }
    void resetTransform() override { to_.resetTransform(); }
    void drawLine(int x1, int y1, int x2, int y2) override { to_.drawLine(x1, y1, x2, y2); }
    void drawLines(const std::vector<VorIRI::CanvasPoint>& p) override { to_.drawLines(p); }
    void drawPolygon(const std::vector<VorIRI::CanvasPoint>& p) override { to_.drawPolygon(p); }
    void drawArc(double x, double y, double w, double h, double a, double b) override { to_.drawArc(x, y, w, h, a, b); }
    void drawArcI(int x, int y, int w, int h, double a, double b) override { to_.drawArcI(x, y, w, h, a, b); }
    void setPixel(int x, int y, const VorIRI::Rgb& c) override { to_.setPixel(x, y, c); }

private:
    VorIRI::Canvas& to_;
};

// The underlay drawn afresh, straight into a black picture of the window's
// size, through the mapping the document installed.
// With `painterOnly`, a picture of 24-bit pixels keeps every line on the
// painter's own path (lines are otherwise written straight into the picture).
// With `everyLine`, no line is passed over as out of sight.
QImage freshUnderlay(I2DSceneDraw& doc, QSize size, bool painterOnly = false, bool everyLine = false)
{
    QImage image(size, painterOnly ? QImage::Format_RGB888 : QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 0));
        EXPECT_NE(VorIRI::LineRaster::canDraw(painter), painterOnly);
    }
    {
        DeviceContext dc(image);
        VorIRI::QPainterCanvas canvas(dc.painter());
        EveryLineCanvas every(canvas);
        doc.underlay()->draw(everyLine ? static_cast<VorIRI::Canvas&>(every) : canvas);
    } // the canvas hands its last lines over as it ends
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(I2DSceneDraw, AnImportedDrawingIsShownCentredAndWhole)
{
    ScopedWorkingFolder folder;
    struct Case {
        const char* what;
        double width, height;   // millimetres
        int panX, panY;
        bool zoomsOut;
    } cases[] = {
        {"small drawing, plan panned far away", 6000, 4000, 5000, -3000, false},
        {"drawing larger than the window", 15000, 9000, 0, 0, true},
    };
    for (const Case& c : cases) {
        DocFixture f;
        f.doc.setPan(c.panX, c.panY);
        const std::string path = writeLinesDxf(folder.path() / "site.dxf", 300, c.width, c.height);
        ASSERT_TRUE(f.doc.loadCadUnderlay(path)) << c.what;
        EXPECT_EQ(f.doc.zoom() < 1.f, c.zoomsOut) << c.what;
        EXPECT_GE(f.doc.zoom(), 0.3f) << c.what;
        // Every line end lies in the window, and the site's corners sit
        // about the window's middle.
        VorIRI::RecordingCanvas canvas;
        f.doc.underlay()->draw(canvas);
        int ends = 0;
        for (const auto& call : canvas.shapes())
            if (call.op == "line") {
                for (int k = 0; k < 4; k += 2) {
                    ++ends;
                    EXPECT_TRUE(call.args[k] >= 0 && call.args[k] <= 640) << c.what << " x " << call.args[k];
                    EXPECT_TRUE(call.args[k + 1] >= 0 && call.args[k + 1] <= 400)
                        << c.what << " y " << call.args[k + 1];
                }
            }
        EXPECT_EQ(ends, 600) << c.what;
        // The drawing's centre is the view's window origin, in world metres.
        const VorIRI::Vector2 origin = f.doc.underlay()->getWindowOrg();
        double x = origin.x, y = origin.y;
        f.doc.cadWorldToWindow(x, y);
        EXPECT_NEAR(x, 320, 1) << c.what;
        EXPECT_NEAR(y, 200, 1) << c.what;
    }
}

TEST(I2DSceneDraw, APannedUnderlayLooksLikeAFreshDrawingOfIt)
{
    ScopedWorkingFolder folder;
    const std::string path = writeLinesDxf(folder.path() / "lines.dxf", 3000, 12000, 8000);
    DocFixture f;
    f.doc.setPan(0, 0);
    ASSERT_TRUE(f.doc.loadCadUnderlay(path));
    const float zooms[] = {1.f, 1.2f * 1.2f, 0.8f * 0.8f * 0.8f, 3.5831808f};
    const int steps[][2] = {{1, 0}, {0, -1}, {7, 3}, {-40, 25}, {-3, -90}, {150, -60}};
    int frames = 0;
    for (float zoom : zooms) {
        f.doc.setZoom(zoom);
        f.doc.setPan(0, 0);
        f.doc.setUnderlayPan(0, 0);
        for (const auto& s : steps) {
            f.doc.setPan(f.doc.panX() + s[0], f.doc.panY() + s[1]);
            f.doc.setUnderlayPan(f.doc.underlayPanX() + s[0], f.doc.underlayPanY() + s[1]);
            f.doc.draw();   // most frames only shift the kept picture
            const QImage panned = f.picture.image().copy();
            // The same view drawn by a document that never saw it before.
            DocFixture g;
            g.doc.setPan(0, 0);
            ASSERT_TRUE(g.doc.loadCadUnderlay(path));
            g.doc.setZoom(zoom);
            g.doc.setPan(f.doc.panX(), f.doc.panY());
            g.doc.setUnderlayPan(f.doc.underlayPanX(), f.doc.underlayPanY());
            g.doc.draw();
            // Every pixel has its like within one pixel in the other picture:
            // a line may sit one pixel off, none is missing or added. A shift
            // by whole pixels moves a line's ends by up to a pixel, so a lone
            // pixel at an end may find no like: at most one in 500 drawn.
            const std::string at = std::to_string(zoom) + " " + std::to_string(frames);
            const QImage fresh = g.picture.image().copy();
            int drawn = 0;
            for (int y = 0; y < fresh.height(); ++y)
                for (int x = 0; x < fresh.width(); ++x)
                    drawn += fresh.pixel(x, y) != qRgb(0, 0, 0);
            ASSERT_GT(drawn, 1000) << at;
            EXPECT_LE(differingPixels(panned, fresh, 0), drawn / 500) << at;
            EXPECT_LE(differingPixels(fresh, panned, 0), drawn / 500) << at;
            if (frames % 6 == 0) {
                EXPECT_EQ(panned, fresh) << "drawn afresh after a zoom: the same picture " << at;
            }
            // Against the drawing drawn straight into the window, lines that
            // end left of or above the window sit a pixel apart (a window
            // pixel there is truncated towards zero, a picture pixel down).
            const QImage direct = freshUnderlay(g.doc, panned.size());
            EXPECT_EQ(direct, freshUnderlay(g.doc, panned.size(), false, true)) << "lines out of sight " << at;
            EXPECT_LE(differingPixels(direct, fresh, 0), drawn / 500) << at;
            EXPECT_LE(differingPixels(fresh, direct, 0), drawn / 500) << at;
            ++frames;
        }
    }
    EXPECT_EQ(frames, 24);
}

TEST(I2DSceneDraw, AZoomedUnderlayLooksLikeAFreshDrawingOfIt)
{
    ScopedWorkingFolder folder;
    const std::string path = writeLinesDxf(folder.path() / "lines.dxf", 3000, 12000, 8000);
    DocFixture f;
    f.doc.setPan(0, 0);
    ASSERT_TRUE(f.doc.loadCadUnderlay(path));
    f.doc.setPan(-20, 35);
    f.doc.setUnderlayPan(-20, 35);
    // Wheel steps in and out, as the view zooms: each frame draws the
    // underlay again over the kept picture, its lines in as many bands of
    // rows as the step gives (0: as many as the machine chooses; 400: bands
    // of one row and fewer; 1000: some empty).
    float zoom = 1.f;
    const struct {
        int step;
        int bands;
    } steps[] = {{1, 0}, {1, 2}, {1, 3}, {-1, 7}, {-1, 400}, {-1, 1000}, {-1, 0}, {-1, 5}, {1, 1}, {1, 31}};
    for (const auto& s : steps) {
        zoom = s.step > 0 ? zoom * 1.2f : zoom * 0.8f;
        f.doc.setZoom(zoom);
        VorIRI::LineRaster::setBands(s.bands);
        f.doc.draw();
        VorIRI::LineRaster::setBands(0);
        const QImage zoomed = f.picture.image().copy();
        DocFixture g;
        g.doc.setPan(0, 0);
        ASSERT_TRUE(g.doc.loadCadUnderlay(path));
        g.doc.setZoom(zoom);
        g.doc.setPan(f.doc.panX(), f.doc.panY());
        g.doc.setUnderlayPan(f.doc.underlayPanX(), f.doc.underlayPanY());
        g.doc.draw();
        EXPECT_EQ(zoomed, g.picture.image()) << zoom;
        // The lines written straight into the picture are the painter's own,
        // and the lines passed over as out of sight would have shown nothing.
        const QImage direct = freshUnderlay(g.doc, zoomed.size());
        const QImage painted = freshUnderlay(g.doc, zoomed.size(), true);
        EXPECT_EQ(direct, painted) << zoom;
        EXPECT_EQ(direct, freshUnderlay(g.doc, zoomed.size(), false, true)) << zoom;
        VorIRI::LineRaster::setBands(s.bands);
        EXPECT_EQ(freshUnderlay(g.doc, zoomed.size()), painted) << zoom << " in " << s.bands << " bands";
        VorIRI::LineRaster::setBands(0);
    }
}

TEST(I2DSceneDraw, ARedrawsLinesAreThePaintersOwn)
{
    // Walls at every angle, some reaching beyond the window, with windows
    // and doors; the redraw writes its lines straight into the picture.
    DocFixture f;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> x(-420, 420), y(-280, 280), step(-150, 150);
    for (int i = 0; i < 150; ++i) {
        const PlanPoint a{x(random), y(random)};
        const PlanPoint b{a.x + step(random), a.y + step(random)};
        const int wall = f.doc.plan().addWallBetween(a, b, 4 + i % 20, 175);
        if (wall >= 0 && i % 3 == 0) {
            f.doc.plan().addWindowRecord(wall, a.x + (b.x - a.x) * 0.3f, a.y + (b.y - a.y) * 0.3f, 20, 8,
                                         b.x - a.x, b.y - a.y);
            f.doc.plan().addDoorRecord(wall, a.x + (b.x - a.x) * 0.7f, a.y + (b.y - a.y) * 0.7f, 15, 15,
                                       a.x - b.x, a.y - b.y);
        }
    }
    ASSERT_GT(f.doc.plan().walls().size(), 100u);
    for (float zoom : {1.f, 0.64f, 2.0736f}) {
        f.doc.setZoom(zoom);
        f.doc.draw();
        // The same walls and openings drawn by the painter alone.
        QImage painted(f.picture.image().size(), f.picture.image().format());
        {
            DeviceContext dc(painted);
            dc.fill({0, 0, 0});
            const PlanPenColour w = f.doc.wallPen, o = f.doc.openingPen;
            dc.selectPen({w.r, w.g, w.b});
            for (const auto& entry : f.doc.plan().walls())
                f.doc.drawWall(entry.first, dc);
            dc.selectPen({o.r, o.g, o.b});
            for (const auto& entry : f.doc.plan().walls())
                f.doc.drawOpenings(entry.first, dc);
        }
        EXPECT_EQ(f.picture.image(), painted) << zoom;
        EXPECT_GT(f.countColour(0, 0, 255), 500) << zoom;
    }
}
