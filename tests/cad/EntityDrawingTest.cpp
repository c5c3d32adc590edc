// What entities draw on the canvas: window geometry through the installed
// function, palette colours, arcs and ellipses in canvas angles, polylines,
// and the transform of an INSERT level.

#include "cad/Arc.h"
#include "cad/Block.h"
#include "cad/Circle.h"
#include "cad/ColourPalette.h"
#include "cad/Dxf.h"
#include "cad/Ellipse.h"
#include "cad/Layer.h"
#include "cad/Line.h"
#include "cad/PolyLine.h"
#include "cad/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VorIRI;

namespace {

// An empty drawing (millimetres, centre at 0) with one layer and block;
// world = drawing units / 1000 with y negated.
class EntityDrawing : public ::testing::Test {
protected:
    // Entity keeps its view and world-to-window function as shared static state, so every test
    // starts with no view and with a function that maps a world metre to 100 pixels about window
    // point (500, 500).
    void SetUp() override
    {
        Entity::setView(nullptr);
        // A worked case: the drawing point (1000, 3000) becomes world (1, -3), which maps to
        // window (600, 200).
        Entity::setWorldTowindowFun([](double& x, double& y) {
            x = x * 100 + 500;
            y = y * 100 + 500;
        });
        layer = dxf.addLayer("0");
        block = layer->addBlock("");
    }
    // An empty function is installed on the way out, so a later test never inherits this mapping;
    // the last test shows that with no function the entities draw world coordinates unchanged.
    void TearDown() override { Entity::setWorldTowindowFun(boost::function<void(double&, double&)>()); }

    // The default index 256 is the one that the palette case expects to draw blue. The entity is
    // returned so that a test can go on setting its scale or highlight.
    template <class E>
    E* add(E* e, int colour = 256)
    {
        e->setColourIndex(colour);
        block->addEntity(e);
        return e;
    }
    // Positions are adjusted again before each draw onto a fresh RecordingCanvas, so shapes from
    // an earlier draw never add up. Only the shape calls are returned, not the transform calls.
    std::vector<RecordingCanvas::Call> drawn()
    {
        RecordingCanvas canvas;
        layer->adjustPosition(0, 0);
        layer->draw(canvas);
        return canvas.shapes();
    }

    Dxf dxf;
    Layer* layer = nullptr;
    Block* block = nullptr;
    // An empty transform stack places the entity directly in the drawing, outside any INSERT
    // level.
    std::vector<TransParam> none;
};

// The insert point (2000, 1000) in drawing units is world (2, -1), which the SetUp function maps
// to window (700, 400).
std::vector<TransParam> oneLevel(double rotation, double signX, double scale = 1.0)
{
    TransParam t;
    t.insertX = 2000;
    t.insertY = 1000;
    t.rotation = rotation;
    t.signX = signX;
    t.scaleX = t.scaleY = scale;
    return {t};
}

} // namespace

TEST_F(EntityDrawing, LineDrawsItsWindowPointsTruncated)
{
    // The end (2005, 1000) gives world (2.005, -1) and window (700.5, 400), which is drawn as 700.
    // This shows that window points are truncated and not rounded.
    add(new Line(1000, 3000, 0, 2005, 1000, 0, "16", 1, block, none));
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "line");
    EXPECT_EQ(calls[0].args, (std::vector<double>{600, 200, 700, 400}));
}

TEST_F(EntityDrawing, PaletteColoursAndOutOfRangeIndices)
{
    // Each index is checked twice, through the pen of a drawn line and through
    // ColourPalette::colour. Out of range, index 0 gives the same colour as 7 and -5 the same as
    // 256.
    struct Case {
        int index;
        Rgb rgb;
    } cases[] = {
        {256, {0, 0, 255}}, {7, {255, 255, 0}}, {0, {255, 255, 0}}, {1, {255, 0, 0}}, {-5, {0, 0, 255}},
        {10, {255, 0, 0}}, {11, {255, 127, 127}}, {12, {204, 0, 0}}, {19, {76, 38, 38}}, {20, {255, 63, 0}},
        {21, {255, 159, 127}}, {101, {127, 255, 129}}, {250, {51, 51, 51}}, {254, {214, 214, 214}},
    };
    for (const Case& c : cases) {
        // The lines pile up in the block across iterations, so calls.back() is the newest line,
        // the one just recoloured.
        block->addEntity(new Line(0, 0, 0, 1, 1, 0, "1", 1, block, none));
        block->getEntities().back()->setColourIndex(c.index);
        const auto calls = drawn();
        EXPECT_EQ(calls.back().colour, c.rgb) << c.index;
        EXPECT_EQ(ColourPalette::colour(c.index), c.rgb) << c.index;
    }
    // Index 1 is red in colour() but 0x0000ff when packed, so the packed form keeps red in its low
    // byte.
    EXPECT_EQ(ColourPalette::packed(1), 0x0000ffu);
}

TEST_F(EntityDrawing, ArcsSweepClockwiseFromTheMirroredEndAngle)
{
    // Radius 500 units is 0.5 m, and at scale 62.5 it is 31.25 pixels. The end angle 90 is
    // mirrored to 270 and is the start, and the sweep from 270 to 90 is 180.
    auto* arc = add(new Arc(0, 0, 0, 500, 270, 90, "1", 8, block, none));
    arc->setActualScale(62.5);
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "arc");
    const double r = 0.5 * 62.5;
    EXPECT_EQ(calls[0].args, (std::vector<double>{500 - r, 500 - r, 2 * r, 2 * r, 270, 180}));
}

TEST_F(EntityDrawing, CircleWindowRadiusUsesTheActualScale)
{
    // Radius 500 units gives 0.5 × 62.5 = 31.25 window pixels. The bounding box starts at the
    // centre (500, 500) less that radius, and the sweep is the full 0 to 360.
    auto* circle = add(new Circle(0, 0, 0, 500, "1", 3, block, none));
    circle->setActualScale(62.5);
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(circle->getWindowRadius(), 31.25);
    EXPECT_EQ(calls[0].args, (std::vector<double>{500 - 31.25, 500 - 31.25, 62.5, 62.5, 0, 360}));
}

TEST_F(EntityDrawing, EllipseTurnsToItsAxisAngle)
{
    struct Case {
        double mx, my, angle;
    } cases[] = {{0, 2, 90}, {3, 0, 180}, {-3, 0, 0}, {0, -2, -90}};
    // A major axis along +x reads 180 and along -x reads 0, while axes along y keep their sign:
    // (0, 2) reads 90 and (0, -2) reads -90.
    for (const Case& c : cases) {
        Ellipse e(0, 0, 0, c.mx, c.my, 0, 0.5, 0, 3.1415926535, "1", 5, block, none);
        EXPECT_NEAR(e.getAxisAngle(), c.angle, 1e-4) << c.mx << "," << c.my;
    }
    // A major semi-axis of 2000 units is 200 pixels and ratio 0.5 gives 100, so the box is (500 -
    // 200, 500 - 100) and 400 × 200 in size.
    add(new Ellipse(0, 0, 0, 2000, 0, 0, 0.5, 0, 3.1415926535 / 2, "1", 5, block, none));
    RecordingCanvas canvas;
    layer->adjustPosition(0, 0);
    layer->draw(canvas);
    const auto shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].op, "arcI");
    ASSERT_EQ(shapes[0].args.size(), 6u);
    EXPECT_EQ(std::vector<double>(shapes[0].args.begin(), shapes[0].args.begin() + 5), (std::vector<double>{300, 400, 400, 200, 180}));
    EXPECT_NEAR(shapes[0].args[5], -90.0, 1e-9);
    double x, y;
    // The recorded matrix maps the major end (700, 500) to (300, 500), a turn of 180 degrees about
    // the centre (500, 500).
    shapes[0].matrix.map(700, 500, x, y);   // the major end turns 180 degrees about the centre
    EXPECT_NEAR(x, 300, 1e-9);
    EXPECT_NEAR(y, 500, 1e-9);
    // After the ellipse the canvas transform is reset, so the entities that follow are not drawn
    // turned.
    EXPECT_EQ(canvas.calls().back().op, "reset");
}

TEST_F(EntityDrawing, PolylinesOpenClosedAndTooShort)
{
    // Fewer than two points draw nothing whatever the status. Status 0 draws connected lines and
    // status 1 draws a closed polygon.
    struct Case {
        std::vector<Vector3> points;
        int status;
        const char* op;   // nullptr: nothing drawn
    } cases[] = {
        {{{0, 0, 0}, {1000, 0, 0}}, 0, "lines"},
        {{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}, 1, "polygon"},
        {{{0, 0, 0}}, 1, nullptr},
        {{{0, 0, 0}}, 0, nullptr},
        {{}, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own Dxf, so the polylines of earlier cases are not drawn with it.
        Dxf local;
        Block* b = local.addLayer("0")->addBlock("");
        auto* poly = new PolyLine("1", 19, b, none);
        for (const auto& p : c.points)
            poly->addPoint(p);
        poly->setStatus(c.status);
        // Index 999 is out of range, and afterwards it reads back as 5.
        poly->setColourIndex(999);
        b->addEntity(poly);
        RecordingCanvas canvas;
        b->adjustPosition(0, 0);
        b->draw(canvas);
        const auto shapes = canvas.shapes();
        EXPECT_EQ(poly->getColourIndex(), 5);
        if (!c.op) {
            EXPECT_TRUE(shapes.empty()) << c.points.size();
            continue;
        }
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].op, c.op);
        EXPECT_EQ(shapes[0].points.size(), c.points.size());
        // The second point (1000, 0) is world (1, 0), which is window (600, 500).
        EXPECT_EQ(shapes[0].points[1], (CanvasPoint{600, 500}));
    }
}

TEST_F(EntityDrawing, InsertLevelRotatesMirrorsAndScalesAboutItsWindowPoint)
{
    // The line is 10000 units long under one level that turns by 30, mirrors x and scales by 2,
    // and it is drawn at actual scale 100.
    auto* line = add(new Line(0, 0, 0, 10000, 0, 0, "1", 1, block, oneLevel(30, -1, 2)));
    line->setActualScale(100);
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    // Local pixels: drawing units x scale 2 x 100 px/m x 0.001 m/unit.
    EXPECT_EQ(calls[0].args, (std::vector<double>{0, 0, 2000, 0}));
    // The window insert point is the world insert point mapped: (2, -1) m.
    double x, y;
    // The local origin of the line lands on the window insert point (700, 400).
    calls[0].matrix.map(0, 0, x, y);
    EXPECT_NEAR(x, 700, 1e-9);
    EXPECT_NEAR(y, 400, 1e-9);
    // Mirrored in x, then turned by -30 degrees (counter-clockwise on screen).
    calls[0].matrix.map(10, 0, x, y);
    // The local point (10, 0) is mirrored to (-10, 0) and then turned. On screen it lands 10·cos30
    // to the left and 10·sin30 lower, at y plus 5.
    EXPECT_NEAR(x, 700 - 10 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(y, 400 + 10 * std::sin(M_PI / 6), 1e-9);
}

TEST_F(EntityDrawing, CircleInsideAScaledInsertKeepsItsSize)
{
    // Radius 2 inside an INSERT scaled 3: model radius 6, drawn 6 units wide
    // in radius, not 18.
    auto* circle = add(new Circle(0, 0, 0, 6, "1", 3, block, oneLevel(0, 1, 3)));
    // At scale 1000 the radius of 6 units is 6 pixels. The box (-6, -6, 12, 12) is around the
    // local origin, and the matrix carries it to the insert point.
    circle->setActualScale(1000);
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<double>{-6, -6, 12, 12, 0, 360}));
}

TEST_F(EntityDrawing, TwoInsertLevelsDrawNothing)
{
    // A stack with a second, copied level draws nothing at all.
    auto stack = oneLevel(0, 1);
    stack.push_back(stack.front());
    add(new Line(0, 0, 0, 1, 1, 0, "1", 1, block, stack));
    EXPECT_TRUE(drawn().empty());
}

TEST_F(EntityDrawing, HighlightedEntitiesUseTheirHighlightPens)
{
    // Each highlighted type draws with its own pen colour: the line in index 256, the circle and
    // the arc in index 3. The three colours differ even though the circle and the arc share an
    // index.
    add(new Line(0, 0, 0, 1, 1, 0, "1", 1, block, none))->active(true);
    add(new Circle(0, 0, 0, 1, "2", 3, block, none))->active(true);
    add(new Arc(0, 0, 0, 1, 0, 90, "3", 8, block, none), 3)->active(true);
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].colour, (Rgb{255, 0, 255}));
    EXPECT_EQ(calls[1].colour, (Rgb{251, 0, 255}));
    EXPECT_EQ(calls[2].colour, (Rgb{255, 3, 252}));
}

TEST_F(EntityDrawing, NoInstalledFunctionDrawsWorldCoordinates)
{
    // With no function, the window point is the world point. So (3000, -4000) draws at (3, 4),
    // with y still negated.
    Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());
    add(new Line(3000, -4000, 0, 0, 0, 0, "1", 1, block, none));
    const auto calls = drawn();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<double>{3, 4, 0, 0}));
}
