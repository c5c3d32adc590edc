// Labels and dimension lines: the length label measures in plan units at any
// zoom and stays inside the client area; dimensions order their ends, skip
// lines too short to show, and centre their text in pixels.
#include "plan2d/PlanAnnotation.h"
#include "plan2d/PlanTransform.h"

#include <gtest/gtest.h>

namespace {

TEST(PlanAnnotation, LengthLabelMeasuresPlanUnitsAndStaysOnScreen)
{
    const std::string text = "1.60米,90.00度";
    const int n = PlanAnnotation::characterCount(text);
    ASSERT_EQ(n, 12);
    struct Case
    {
        PlanPoint endPixel;
        int x, y;
    } cases[] = {
        {{30, 200}, 0, 170},                        // near the left edge
        {{630, 40}, 640 - (n + 2) * 10, 70},        // near the right edge, near the top
        {{300, 200}, 300 - (n + 2) * 5, 170},
    };
    for (const Case& c : cases) {
        // 100 plan units are 1.6 m whatever the zoom that put the end there.
        const LengthLabel l = PlanAnnotation::lengthLabel({0, 0}, {0, 100}, c.endPixel, 640);
        EXPECT_EQ(l.text, text);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.y, c.y);
    }
    EXPECT_EQ(PlanAnnotation::lengthLabel({5, 5}, {5, 5}, {0, 0}, 640).text, "0.00米,0.00度");
    EXPECT_EQ(PlanAnnotation::lengthLabel({0, 0}, {-62.5f, 0}, {0, 0}, 640).text,
              "1.00米,180.00度");
}

TEST(PlanAnnotation, FreeWallOutlineIsTwoSidesAndTwoCaps)
{
    const std::vector<PlanLine> l = PlanAnnotation::freeWallOutline({0, 0}, {100, 0}, 20);
    ASSERT_EQ(l.size(), 4u);
    const float expected[4][4] = {{0, 10, 100, 10}, {100, -10, 0, -10}, {0, 10, 0, -10},
                                  {100, -10, 100, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l[i].start.x, expected[i][0]);
        EXPECT_FLOAT_EQ(l[i].start.y, expected[i][1]);
        EXPECT_FLOAT_EQ(l[i].end.x, expected[i][2]);
        EXPECT_FLOAT_EQ(l[i].end.y, expected[i][3]);
    }
}

TEST(PlanAnnotation, DimensionLinesOrderTheEndsAndSkipWhatCannotShow)
{
    DimensionLines d;
    EXPECT_FALSE(PlanAnnotation::dimensionLines(1, {5, 5}, {5.05f, 5}, 1, d));
    // 0.6 units long: its line is shorter than half a unit in both axes.
    EXPECT_TRUE(PlanAnnotation::dimensionLines(1, {0, 0}, {0.6f, 0}, 1, d));
    EXPECT_FALSE(PlanAnnotation::dimensionLines(1, {0, 0}, {0.4f, 0.4f}, 1, d));

    ASSERT_TRUE(PlanAnnotation::dimensionLines(1, {0, 0}, {100, 0}, 2, d));
    EXPECT_EQ(d.a.x, 100.f); // the end with the larger x first
    EXPECT_FLOAT_EQ(d.extensionA.end.y, d.a.y + d.normal.y * 17.5f);
    EXPECT_FLOAT_EQ(d.line.start.y, d.a.y + d.normal.y * 8.75f);
    DimensionLines other;
    ASSERT_TRUE(PlanAnnotation::dimensionLines(0, {0, 0}, {100, 0}, 2, other));
    EXPECT_FLOAT_EQ(other.line.start.y, -d.line.start.y);
}

TEST(PlanAnnotation, DimensionTextReadsFromTheLeftAndIsCentredInPixels)
{
    PlanTransform t;
    t.zoom = 2;
    DimensionLines d;
    ASSERT_TRUE(PlanAnnotation::dimensionLines(1, {0, 0}, {125, 0}, t.zoom, d));
    const DimensionText text = PlanAnnotation::dimensionText(d, t);
    EXPECT_EQ(text.text, "2.00米");
    EXPECT_EQ(text.escapement, 0);
    EXPECT_EQ(text.x, (250 - 5 * 10) / 2); // 250 pixels long, 5 characters of 10
    ASSERT_TRUE(PlanAnnotation::dimensionLines(1, {0, 0}, {0, 125}, t.zoom, d));
    EXPECT_EQ(PlanAnnotation::dimensionText(d, t).escapement, -900); // downwards on screen
}

TEST(PlanAnnotation, OpeningDimensionsMeasureFromEachSideEnd)
{
    const OutlineSegment sideA{0, 10, 200, 10}, sideB{200, -10, 0, -10};
    std::vector<std::pair<PlanPoint, PlanPoint>> parts;
    ASSERT_TRUE(
        PlanAnnotation::openingDimensionParts(sideA, sideB, {80, 0}, -200, 0, 40, parts));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].first.x, 0.f);
    EXPECT_FLOAT_EQ(parts[0].second.x, 60.f);
    EXPECT_EQ(parts[1].first.x, 200.f);
    EXPECT_FLOAT_EQ(parts[1].second.x, 100.f);
    EXPECT_FLOAT_EQ(parts[2].second.y, -10.f);
    EXPECT_FALSE(
        PlanAnnotation::openingDimensionParts(sideA, sideB, {190, 0}, 200, 0, 40, parts));
    EXPECT_FALSE(PlanAnnotation::openingDimensionParts(sideA, sideB, {80, 0}, 0, 0, 40, parts));
}

} // namespace
