// The view: loading and fitting, the view's own mapping, layer visibility,
// the log file and replacing the world-to-window function.

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/RecordingCanvas.h"
#include "cad/View.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VorIRI;
using namespace dxftest;

namespace {

// The drawing has extents from 0 to w, h and two layers, A in colour 1 and B in colour 2. Each
// layer holds one diagonal line, and the two lines cross.
std::string drawingSpanning(double w, double h)
{
    return header(0, 0, w, h, 4) + tables({"CONTINUOUS"}, {"A:1:CONTINUOUS", "B:2:CONTINUOUS"})
        + section("ENTITIES", line("A", 0, 0, w, h) + line("B", 0, h, w, 0)) + "0 EOF";
}

// The shapes are counted on a fresh canvas, so with one line per layer the count is the number of
// layers drawn.
std::size_t linesDrawn(View& view)
{
    RecordingCanvas canvas;
    view.draw(canvas);
    return canvas.shapes().size();
}

} // namespace

TEST(View, MissingFileLoadsNothingAndDrawsNothing)
{
    TempDir dir;
    View view(dir.file("none.dxf"));
    // initView reports false for a missing file, and it leaves no layers and scale 1.
    EXPECT_FALSE(view.initView(100, 100, 0, 0));
    EXPECT_TRUE(view.getLayers().empty());
    EXPECT_EQ(view.getScale(), 1.0);
    view.setActualScale(62.5);
    EXPECT_EQ(linesDrawn(view), 0u);
    // A view whose initView was never called draws nothing either.
    View never(dir.file("none.dxf"));
    EXPECT_EQ(linesDrawn(never), 0u);
}

TEST(View, FitsTheLargerExtentIntoTheLargerSide)
{
    LoadedView l(drawingSpanning(4000, 3000));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.view.getScale(), 40.0);
    EXPECT_EQ(l.view.getWorldToWindowOrg(), Vector2(0, 0));
    // The fitted scale depends on the window size passed to initView. With a zero-sized window,
    // this drawing reads 4000.
    ASSERT_TRUE(l.view.initView(0, 0, 0, 0));
    EXPECT_EQ(l.view.getScale(), 4000.0);
}

TEST(View, WheelScaleStepsInWholeHundredthsAndHasAFloor)
{
    LoadedView l(drawingSpanning(50, 50));   // scale 0.5
    ASSERT_TRUE(l.ok);
    // A wheel delta of -99 leaves the scale as it is, while -120 and 240 step it by -1 and +2. The
    // step down from 0.5 stops at the floor 0.00001, and 240 then gives 2.00001.
    l.view.wheelScale(-99, 10, 10);
    EXPECT_EQ(l.view.getScale(), 0.5);
    l.view.wheelScale(-120, 10, 10);
    EXPECT_EQ(l.view.getScale(), 0.00001);
    l.view.wheelScale(240, 10, 10);
    EXPECT_DOUBLE_EQ(l.view.getScale(), 2.00001);
    // The move of 10 is scaled by the current scale 2.00001 and negated, which gives an origin x
    // of -20.0001.
    l.view.move(10, 5);
    EXPECT_DOUBLE_EQ(l.view.getWorldToWindowOrg().x, -20.0001);
}

TEST(View, HiddenLayersAreNeitherAdjustedNorDrawn)
{
    LoadedView l(drawingSpanning(4000, 3000));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.layerNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(linesDrawn(l.view), 2u);
    l.view.getLayers()[0]->show(false);
    EXPECT_EQ(linesDrawn(l.view), 1u);
    // Hiding the view hides every layer, and showing layer B again afterwards brings back only its
    // line.
    l.view.show(false);
    EXPECT_EQ(linesDrawn(l.view), 0u);
    l.view.getLayers()[1]->show(true);
    EXPECT_EQ(linesDrawn(l.view), 1u);
}

// Each line the view draws: its ends and its pen's colour.
std::vector<std::vector<double>> linesWithPens(View& view)
{
    RecordingCanvas canvas;
    view.draw(canvas);
    std::vector<std::vector<double>> out;
    for (const RecordingCanvas::Call& c : canvas.shapes()) {
        std::vector<double> line = c.args;
        line.insert(line.end(), {double(c.colour.r), double(c.colour.g), double(c.colour.b)});
        out.push_back(line);
    }
    return out;
}

TEST(View, NextDrawFollowsChangesToTheDrawing)
{
    LoadedView l(drawingSpanning(4000, 3000));
    ASSERT_TRUE(l.ok);
    // The function is removed again before the assertions, so a failing check cannot leave it
    // installed for other tests.
    Entity::setWorldTowindowFun([](double& x, double& y) { x *= 10; y *= 10; });
    const auto before = linesWithPens(l.view);
    Block* block = l.view.getLayers()[0]->getBlocks().at(0);
    Entity* line = block->getEntities().at(0);
    // Each change shows on the very next draw, however often it was drawn.
    line->setColourIndex(line->getColourIndex() == 3 ? 4 : 3);
    const auto recoloured = linesWithPens(l.view);
    line->active(true);
    const auto highlighted = linesWithPens(l.view);
    line->active(false);
    const auto plain = linesWithPens(l.view);
    block->removeEntity(line);
    const auto removed = linesWithPens(l.view);
    Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());

    ASSERT_EQ(before.size(), 2u);   // a line per layer
    EXPECT_NE(recoloured[0], before[0]);
    EXPECT_EQ(recoloured[1], before[1]);
    EXPECT_NE(highlighted[0], recoloured[0]);
    // Turning the highlight off gives back exactly the recoloured lines, pens included.
    EXPECT_EQ(plain, recoloured);
    EXPECT_EQ(removed, (std::vector<std::vector<double>>{before[1]}));
}

TEST(View, NextDrawUsesTheNewlyInstalledFunction)
{
    LoadedView l(drawingSpanning(4000, 3000));
    ASSERT_TRUE(l.ok);
    // The constant functions put every point in one place, so the recorded arguments show which
    // function a draw used.
    Entity::setWorldTowindowFun([](double& x, double& y) { x = 1; y = 2; });
    RecordingCanvas first;
    l.view.draw(first);
    Entity::setWorldTowindowFun([](double& x, double& y) { x = 7; y = 8; });
    RecordingCanvas second;
    l.view.draw(second);
    Entity::setWorldTowindowFun(boost::function<void(double&, double&)>());
    EXPECT_EQ(first.shapes()[0].args, (std::vector<double>{1, 2, 1, 2}));
    EXPECT_EQ(second.shapes()[0].args, (std::vector<double>{7, 8, 7, 8}));
}

TEST(View, LogFileIsCreatedEmptyAndSecondLoadReplacesTheDrawing)
{
    LoadedView l(drawingSpanning(4000, 3000));
    ASSERT_TRUE(l.ok);
    const auto log = std::filesystem::path(l.dir.path()) / "dxf.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    Dxf* first = l.view.getDxf();
    // Loading again replaces the drawing, so there are still two layers and two lines, not four.
    ASSERT_TRUE(l.view.initView(100, 100, 0, 0));
    EXPECT_EQ(l.view.getLayers().size(), 2u);
    EXPECT_EQ(linesDrawn(l.view), 2u);
    (void)first;
}

TEST(View, DestroyedViewIsNoLongerTheEntitiesView)
{
    {
        LoadedView l(drawingSpanning(10, 10));
        ASSERT_TRUE(l.ok);
        // The static Entity::mView points to the live view and is null again once the view is
        // destroyed.
        EXPECT_EQ(Entity::mView, &l.view);
    }
    EXPECT_EQ(Entity::mView, nullptr);
}
