// Opening symbols and directions: the templates turned onto a wall, the
// door's mirrored leaf, and no symbol at all for an opening without a
// direction.
#include "plan2d/OpeningSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using Segments = std::vector<OutlineSegment>;

// Segments rounded to 0.01 with their ends ordered, sorted: the drawn shape.
std::vector<std::tuple<long, long, long, long>> shape(const Segments& s)
{
    std::vector<std::tuple<long, long, long, long>> out;
    for (const OutlineSegment& g : s) {
        auto r = [](float v) { return std::lround(v * 100.f); };
        auto a = std::tuple(r(g.x1), r(g.y1)), b = std::tuple(r(g.x2), r(g.y2));
        if (b < a)
            std::swap(a, b);
        out.emplace_back(std::get<0>(a), std::get<1>(a), std::get<0>(b), std::get<1>(b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(OpeningSymbol, WindowLooksTheSameBothWaysAlongTheWall)
{
    const Segments unit = OpeningSymbol::windowTemplate();
    for (auto [dx, dy] : {std::pair{200.f, 0.f}, std::pair{30.f, 40.f}, std::pair{0.f, 5.f}})
        EXPECT_EQ(shape(OpeningSymbol::place(unit, {50, 60}, dx, dy, 62.5f, 20, false)),
                  shape(OpeningSymbol::place(unit, {50, 60}, -dx, -dy, 62.5f, 20, false)));
}

TEST(OpeningSymbol, DoorIsScaledTurnedAndMirroredBySide)
{
    const Segments unit = OpeningSymbol::doorTemplate();
    ASSERT_EQ(unit.size(), 9u);
    // Along +y: template x runs down the screen, template y to the left.
    const Segments down = OpeningSymbol::place(unit, {100, 100}, 0, 10, 50, 50, false);
    EXPECT_NEAR(down[8].x1, 100 - 50, 1e-3f); // the leaf's end (0.5, 1)
    EXPECT_NEAR(down[8].y1, 100 + 25, 1e-3f);
    const Segments mirrored = OpeningSymbol::place(unit, {100, 100}, 0, 10, 50, 50, true);
    EXPECT_NEAR(mirrored[8].x1, 100 - 50, 1e-3f);
    EXPECT_NEAR(mirrored[8].y1, 100 - 25, 1e-3f); // at the other jamb
}

TEST(OpeningSymbol, NoDirectionDrawsNothing)
{
    EXPECT_TRUE(OpeningSymbol::place(OpeningSymbol::windowTemplate(), {0, 0}, 0, 0, 62.5f, 20,
                                     false)
                    .empty());
    EXPECT_TRUE(
        OpeningSymbol::place(OpeningSymbol::doorTemplate(), {0, 0}, 0, 0, 56, 56, true).empty());
}

TEST(OpeningSymbol, DirectionsOfWindowsAndDoors)
{
    struct Case
    {
        PlanPoint c1, c2, window, door;
    } cases[] = {
        {{200, 0}, {0, 0}, {200, 0}, {-200, 0}},
        {{0, 0}, {200, 0}, {-200, 0}, {-200, 0}}, // dy 0 is not turned
        {{0, 0}, {0, 100}, {0, 100}, {0, 100}},
        {{0, 100}, {0, 0}, {0, 100}, {0, 100}},
        {{0, 0}, {100, -100}, {-100, 100}, {-100, 100}},
    };
    for (const Case& c : cases) {
        const PlanPoint w = OpeningSymbol::windowDirection(c.c1, c.c2);
        const PlanPoint d = OpeningSymbol::doorDirection(c.c1, c.c2);
        EXPECT_EQ(w.x, c.window.x);
        EXPECT_EQ(w.y, c.window.y);
        EXPECT_EQ(d.x, c.door.x);
        EXPECT_EQ(d.y, c.door.y);
    }
}

} // namespace
