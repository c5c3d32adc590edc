// The triangulator's contract: out points are exact copies of input points,
// indices stay in range, every triangle turns like the outer boundary, and
// the triangles cover exactly the polygon's area (outer minus holes).
#include "platform/trivex/Triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using Trivex::HoleLists;
using Trivex::Vector2;

namespace {

// Twice the signed area of triangle abc, positive when a, b, c turn counter-clockwise: for (0,0),
// (1,0), (0,1) it is 1*1 - 0*0 = 1, an area of 0.5.
double signedArea2(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace sum over consecutive index pairs. The list must repeat its first index at the end, or
// the closing edge is left out. For the closed ring (0,0), (10,0), (10,10), (0,10), the terms are
// 0, 100, 100 and 0, giving 200 / 2 = 100. The result is negative when the ring turns clockwise.
double ringArea(const std::vector<Vector2>& pts, const std::vector<int>& list)
{
    double a = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i)
        a += pts[list[i]].x * pts[list[i + 1]].y - pts[list[i + 1]].x * pts[list[i]].y;
    return a / 2;
}

// Appends a closed ring of the given points and returns its index list.
std::vector<int> ring(std::vector<Vector2>& pts, std::initializer_list<Vector2> ps)
{
    std::vector<int> list;
    for (const Vector2& p : ps) {
        list.push_back(static_cast<int>(pts.size()));
        pts.push_back(p);
    }
    // Repeating the first index closes the ring, the form that ringArea and the tables below use
    // for every list.
    list.push_back(list.front());
    return list;
}

// One test input: all rings index into the shared pts. Key 0 of lists is the outline and keys from
// 1 up are holes.
struct Polygon {
    std::string name;
    std::vector<Vector2> pts;
    HoleLists lists;
};

// A 10 x 10 square with a 3 x 3 hole, each ring in either turn. The expected area is 100 - 9 = 91
// in all four cases, and the name ends in e.g. " ccw/cw".
Polygon givenSquareWithHole(bool outerCcw, bool holeCcw)
{
    Polygon p{"square with hole", {}, {}};
    p.lists[0] = outerCcw ? ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}})
                          : ring(p.pts, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    p.lists[1] = holeCcw ? ring(p.pts, {{3, 3}, {6, 3}, {6, 6}, {3, 6}})
                         : ring(p.pts, {{3, 3}, {3, 6}, {6, 6}, {6, 3}});
    p.name += std::string(outerCcw ? " ccw" : " cw") + (holeCcw ? "/ccw" : "/cw");
    return p;
}

// A wall face as the wall mesh hands it over: outline with door notches,
// windows as holes turning like the outline.
Polygon givenWallFace(float doorFrom, float doorTo, std::vector<std::pair<float, float>> windows,
                      float windowSill = 100, float windowTop = 200)
{
    Polygon p{"wall face", {}, {}};
    const float len = 400, height = 280, doorH = 210;
    std::vector<int> outer;
    auto add = [&](std::vector<int>& list, Vector2 v) {
        list.push_back(static_cast<int>(p.pts.size()));
        p.pts.push_back(v);
    };
    add(outer, {0, 0});
    // With doorFrom 0 the notch's first point equals the (0, 0) just added, and with doorTo 400
    // its last equals (len, 0) added next. Either way one place gets two indices.
    if (doorTo > doorFrom) {
        add(outer, {doorFrom, 0});
        add(outer, {doorFrom, doorH});
        add(outer, {doorTo, doorH});
        add(outer, {doorTo, 0});
    }
    add(outer, {len, 0});
    add(outer, {len, height});
    add(outer, {0, height});
    outer.push_back(outer.front());
    p.lists[0] = outer;
    // Window rings run (a, sill), (b, sill), (b, top), (a, top), counter-clockwise like this
    // outline, and take keys from 1 in the order given.
    int key = 1;
    for (auto [a, b] : windows)
        p.lists[key++] = ring(p.pts, {{a, windowSill}, {b, windowSill}, {b, windowTop}, {a, windowTop}});
    return p;
}

// Odd points sit at radius 100. Even ones sit at 60 + 10 sin(i * 0.37), within [50, 70]. Holes are
// 4 x 4 squares centred on the circle of radius 30, so they reach at most about 33 from the centre
// and stay inside. Their rings turn clockwise, against the counter-clockwise outline.
Polygon givenStar(int n, int holes)
{
    Polygon p{"star " + std::to_string(n) + "/" + std::to_string(holes), {}, {}};
    std::vector<int> outer;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = (i % 2) ? 100 : 60 + 10 * std::sin(i * 0.37);
        outer.push_back(i);
        p.pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    outer.push_back(0);
    p.lists[0] = outer;
    for (int h = 0; h < holes; ++h) {
        const double a = 2 * M_PI * h / holes;
        const double cx = 30 * std::cos(a), cy = 30 * std::sin(a);
        p.lists[h + 1] = ring(p.pts, {{cx - 2, cy - 2}, {cx - 2, cy + 2}, {cx + 2, cy + 2}, {cx + 2, cy - 2}});
    }
    return p;
}

void expectContract(const Polygon& p)
{
    SCOPED_TRACE(p.name);
    // The call gets a copy, so p.lists stays as built for the expected-area sums below, whatever
    // the call does to its lists argument.
    HoleLists lists = p.lists;
    std::vector<Vector2> outPts;
    std::vector<int> outIdx;
    Trivex::triangulationPolygon(p.pts, lists, outPts, outIdx);

    // Out points are matched with ==, so an out point moved even slightly from an input point
    // fails.
    for (const Vector2& o : outPts)
        EXPECT_NE(std::find(p.pts.begin(), p.pts.end(), o), p.pts.end()) << o.x << "," << o.y;
    for (size_t i = 0; i < outPts.size(); ++i)
        for (size_t j = i + 1; j < outPts.size(); ++j)
            EXPECT_NE(outPts[i], outPts[j]) << "out points repeat";

    ASSERT_EQ(outIdx.size() % 3, 0u);
    ASSERT_FALSE(outIdx.empty());
    // The sign of the outline's area gives its turn. Holes are subtracted by absolute value, so
    // their own turn does not matter. For the square with a hole: 100 - 9 = 91.
    const double outer = ringArea(p.pts, p.lists.at(0));
    double expected = std::fabs(outer);
    for (const auto& [k, l] : p.lists)
        if (k != 0)
            expected -= std::fabs(ringArea(p.pts, l));

    double sum = 0;
    for (size_t t = 0; t < outIdx.size(); t += 3) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(outIdx[t + k] >= 0 && outIdx[t + k] < static_cast<int>(outPts.size()));
        const double a = signedArea2(outPts[outIdx[t]], outPts[outIdx[t + 1]], outPts[outIdx[t + 2]]) / 2;
        // The product is positive only when the triangle turns like the outline, so a zero-area
        // triangle fails here too.
        EXPECT_GT(a * outer, 0) << "triangle " << t / 3 << " turns against the outline";
        sum += std::fabs(a);
    }
    // The tolerance is relative: 1e-6 of the expected area, but never below 1e-6 for small
    // polygons.
    EXPECT_NEAR(sum, expected, 1e-6 * std::max(1.0, expected));
}

// A star outline of n whole-number points at radii drawn from [60, 100]
// (plan coordinates are whole numbers: exact ties get exercised).
std::vector<int> randomStar(std::vector<Vector2>& pts, std::mt19937& rng, int n, bool reversed)
{
    // Each point sits at angle 2 pi i / n, so the outline winds once around the origin.
    // Coordinates are rounded to whole numbers.
    std::uniform_real_distribution<double> radius(60, 100);
    std::vector<int> outer;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        outer.push_back(static_cast<int>(pts.size()));
        pts.push_back({std::round(r * std::cos(a)), std::round(r * std::sin(a))});
    }
    outer.push_back(outer.front());
    // Reversing the closed list keeps equal first and last indices, so the ring stays closed but
    // turns the other way.
    if (reversed)
        std::reverse(outer.begin(), outer.end());
    return outer;
}

// Up to `holes` square holes on a 4 x 4 grid of 10 x 10 cells from (-20, -20);
// a cell drawn twice is skipped, neighbours touch. Keys from 1 up.
void addGridHoles(std::vector<Vector2>& pts, HoleLists& lists, std::mt19937& rng, int holes)
{
    // Cell c lies at column c % 4 and row c / 4, with its lower-left corner at (-20 + 10 * column,
    // -20 + 10 * row). For example, cell 6 gives (0, -10). The grid spans [-20, 20] on both axes.
    std::vector<bool> used(16, false);
    for (int h = 0; h < holes; ++h) {
        const int cell = static_cast<int>(rng() % 16);
        if (used[cell])
            continue;
        used[cell] = true;
        const double x = -20 + (cell % 4) * 10, y = -20 + (cell / 4) * 10;
        // The key follows the draw number, so a skipped draw leaves a gap in the keys. Each hole's
        // turn is chosen at random.
        lists[h + 1] = rng() % 2 ? ring(pts, {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}})
                                 : ring(pts, {{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}});
    }
}

} // namespace

TEST(TriangulationPolygon, KeepsContractOnTableOfPolygons)
{
    std::vector<Polygon> table;
    {
        Polygon p{"convex ccw", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}});
        table.push_back(p);
    }
    {
        Polygon p{"convex cw", {}, {}};
        p.lists[0] = ring(p.pts, {{-1, 3}, {2, 5}, {5, 3}, {4, 0}, {0, 0}});
        table.push_back(p);
    }
    {
        Polygon p{"concave comb", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {6, 2}, {6, 10},
                                  {4, 10}, {4, 2}, {2, 2}, {2, 10}, {0, 10}});
        table.push_back(p);
    }
    for (bool oc : {true, false})
        for (bool hc : {true, false})
            table.push_back(givenSquareWithHole(oc, hc));
    {
        Polygon p{"collinear points on the edges", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}});
        table.push_back(p);
    }
    {
        Polygon p{"holes touching each other along an edge", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
        p.lists[2] = ring(p.pts, {{8, 2}, {14, 2}, {14, 8}, {8, 8}});
        table.push_back(p);
    }
    {
        Polygon p{"holes touching at a corner", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{2, 2}, {8, 2}, {8, 5}, {2, 5}});
        p.lists[2] = ring(p.pts, {{8, 5}, {14, 5}, {14, 8}, {8, 8}});
        table.push_back(p);
    }
    {
        Polygon p{"hole touching the outline at a vertex", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // The hole's corner shares the coordinates (0, 0) with the outline's corner but under its
        // own index.
        p.lists[1] = ring(p.pts, {{0, 0}, {4, 2}, {2, 4}});
        table.push_back(p);
    }
    {
        Polygon p{"hole touching the outline along an edge", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{3, 5}, {6, 5}, {6, 10}, {3, 10}});
        table.push_back(p);
    }
    {
        Polygon p = givenWallFace(0, 90, {});
        p.name = "door notch at the face start (repeated point)";
        table.push_back(p);
    }
    {
        Polygon p = givenWallFace(310, 400, {});
        p.name = "door notch at the face end";
        table.push_back(p);
    }
    {
        Polygon p = givenWallFace(40, 130, {{200, 300}});
        p.name = "door and window";
        table.push_back(p);
    }
    {
        // With the top at 280, the wall height, the windows touch the top edge. The first window's
        // left side at x = 130 runs along the door's right side between heights 100 and 210. The
        // two windows share the side at x = 200.
        Polygon p = givenWallFace(40, 130, {{130, 200}, {200, 300}}, 100, 280);
        p.name = "windows touching the door, each other and the top";
        table.push_back(p);
    }
    // With 400 points, the spikes are shallow and many nearly collinear points line the outline.
    table.push_back(givenStar(400, 0));
    table.push_back(givenStar(400, 12));
    for (const Polygon& p : table)
        expectContract(p);
}

// Two squares meeting at one corner, drawn as one outline of 64 points
// that passes the corner twice, the second time under another index at
// `again` (the same place, perhaps written as -0).
Polygon pinchedSquares(const std::string& name, Vector2 again)
{
    Polygon p{name, {}, {}};
    std::vector<int>& outer = p.lists[0];
    auto walk = [&](Vector2 from, Vector2 to) {
        for (int k = 0; k < 8; ++k) {
            outer.push_back(static_cast<int>(p.pts.size()));
            p.pts.push_back({from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8});
        }
    };
    walk({-10, -10}, {0, -10});
    walk({0, -10}, {0, 0});
    walk({0, 0}, {10, 0});
    walk({10, 0}, {10, 10});
    walk({10, 10}, {0, 10});
    walk({0, 10}, {0, 0});
    walk(again, {-10, 0});
    walk({-10, 0}, {-10, -10});
    outer.push_back(outer.front());
    return p;
}

TEST(TriangulationPolygon, PointsSharingAPlaceYieldOneOutPoint)
{
    struct Case {
        Polygon polygon;
        Vector2 shared;
        std::size_t indices;   // out indices expected (0: not checked)
    };
    std::vector<Case> table;
    {
        Polygon p{"doubled corner", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // The square of area 100 with a doubled corner must come out as two triangles, six
        // indices, and one out point at (0, 0).
        table.push_back({p, {0, 0}, 6});   // two triangles
    }
    table.push_back({pinchedSquares("pinch", {0, 0}), {0, 0}, 0});
    // The second pass through the corner is given as (-0, -0). As doubles, -0 equals 0, so it
    // names the same place.
    table.push_back({pinchedSquares("pinch at -0", {-0.0, -0.0}), {0, 0}, 0});
    for (const Case& c : table) {
        const Polygon& p = c.polygon;
        SCOPED_TRACE(p.name);
        expectContract(p);
        HoleLists lists = p.lists;
        std::vector<Vector2> outPts;
        std::vector<int> outIdx;
        EXPECT_TRUE(Trivex::triangulationPolygon(p.pts, lists, outPts, outIdx));
        EXPECT_EQ(std::count(outPts.begin(), outPts.end(), c.shared), 1);
        if (c.indices != 0) {
            EXPECT_EQ(outIdx.size(), c.indices);
        }
    }
}

TEST(TriangulationPolygon, DegenerateOrBrokenInputIsReported)
{
    struct Case {
        std::string name;
        std::vector<Vector2> pts;
        HoleLists lists;
        bool result;
        size_t triangles;
    };
    const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Case> cases{
        {"no outer list", square, {{1, {0, 1, 2, 0}}}, false, 0},
        {"two points", square, {{0, {0, 1, 0}}}, false, 0},
        {"collinear outline", {{0, 0}, {1, 0}, {2, 0}}, {{0, {0, 1, 2, 0}}}, false, 0},
        {"all points equal", {{1, 1}, {1, 1}, {1, 1}}, {{0, {0, 1, 2, 0}}}, false, 0},
        {"index past the points", square, {{0, {0, 1, 2, 3, 9, 0}}}, false, 2},
        {"degenerate hole is ignored", square, {{0, {0, 1, 2, 3, 0}}, {1, {0, 0, 0}}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoleLists lists = c.lists;
        std::vector<Vector2> outPts;
        std::vector<int> outIdx;
        EXPECT_EQ(Trivex::triangulationPolygon(c.pts, lists, outPts, outIdx), c.result);
        EXPECT_EQ(outIdx.size(), 3 * c.triangles);
    }
}

TEST(TriangulationPolygon, BrokenShapesEndWithValidOutput)
{
    // Inputs outside the contract (crossing edges, a hole outside or across
    // the outline) must still end, with out points taken from the input and
    // indices in range.
    std::vector<Polygon> table;
    {
        Polygon p{"bow tie", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
        table.push_back(p);
    }
    {
        Polygon p{"hole outside the outline", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{20, 2}, {22, 2}, {22, 4}, {20, 4}});
        table.push_back(p);
    }
    {
        Polygon p{"hole across the outline", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{8, 2}, {14, 2}, {14, 6}, {8, 6}});
        table.push_back(p);
    }
    {
        Polygon p{"overlapping holes", {}, {}};
        p.lists[0] = ring(p.pts, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        p.lists[1] = ring(p.pts, {{2, 2}, {6, 2}, {6, 6}, {2, 6}});
        p.lists[2] = ring(p.pts, {{4, 4}, {8, 4}, {8, 8}, {4, 8}});
        table.push_back(p);
    }
    for (const Polygon& p : table) {
        SCOPED_TRACE(p.name);
        HoleLists lists = p.lists;
        std::vector<Vector2> outPts;
        std::vector<int> outIdx;
        // Neither the return value nor the area is checked for these shapes. Only ending, whole
        // triangles, valid indices and out points copied from the input are checked.
        Trivex::triangulationPolygon(p.pts, lists, outPts, outIdx);
        EXPECT_EQ(outIdx.size() % 3, 0u);
        for (int i : outIdx)
            EXPECT_TRUE(i >= 0 && i < static_cast<int>(outPts.size()));
        for (const Vector2& o : outPts)
            EXPECT_NE(std::find(p.pts.begin(), p.pts.end(), o), p.pts.end());
    }
}

TEST(TriangulationPolygon, RandomStarPolygonsWithHolesCoverTheirArea)
{
    // The fixed seed makes every round repeatable, so a failing round number can be rerun as it
    // was.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        Polygon p{"random " + std::to_string(round), {}, {}};
        // n falls in [3, 62]. Below 8 no holes are drawn.
        const int n = 3 + static_cast<int>(rng() % 60);
        p.lists[0] = randomStar(p.pts, rng, n, round % 2);
        // Holes on the grid inside the inner circle.
        addGridHoles(p.pts, p.lists, rng, n < 8 ? 0 : static_cast<int>(rng() % 6));
        // The star must contain the grid: with n >= 8 the inner radius
        // (60 cos(pi / n)) exceeds the grid's corner distance.
        if (p.lists.size() > 1 && 60 * std::cos(M_PI / n) <= 30 * std::sqrt(2.0))
            p.lists.erase(p.lists.upper_bound(0), p.lists.end());
        expectContract(p);
    }
}

// Square holes on a 4 x 4 grid of cells, neighbours sharing edges and
// corners, chains of them touching several others, inside random star
// outlines or inside boxes whose edges the holes touch: every case covers
// exactly the polygon, with no triangle turned over.
TEST(TriangulationPolygon, RandomChainsOfTouchingSquareHolesCoverTheirArea)
{
    std::mt19937 rng(777);
    int wrong = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<Vector2> pts;
        HoleLists lists;
        // The box of shape 2 is exactly the grid's square, so holes in edge cells touch the
        // outline. Shape 3 spans [-20, 30] on both axes, so the grid touches only its lower and
        // left edges.
        const int shape = round % 4;   // 0, 1: star; 2: the grid's box; 3: a box with the grid in a corner
        if (shape < 2) {
            lists[0] = randomStar(pts, rng, 8 + static_cast<int>(rng() % 60), round % 2);
        } else {
            const double far = shape == 2 ? 20 : 30;
            lists[0] = ring(pts, {{-20, -20}, {far, -20}, {far, far}, {-20, far}});
            if (round % 2)
                std::reverse(lists[0].begin(), lists[0].end());
        }
        // rng() % 17 draws between 0 and 16 holes. Repeated cells are skipped, so fewer may land.
        addGridHoles(pts, lists, rng, static_cast<int>(rng() % 17));
        const double outerArea = ringArea(pts, lists.at(0));
        double expected = std::fabs(outerArea);
        for (const auto& [k, l] : lists)
            if (k != 0)
                expected -= std::fabs(ringArea(pts, l));

        HoleLists copy = lists;
        std::vector<Vector2> outPts;
        std::vector<int> outIdx;
        const bool ok = Trivex::triangulationPolygon(pts, copy, outPts, outIdx);
        double sum = 0, flipped = 0;
        // The bound t + 2 < size keeps a count that is not a multiple of three from reading past
        // the end. It does not assert.
        for (size_t t = 0; t + 2 < outIdx.size(); t += 3) {
            const double a = signedArea2(outPts[outIdx[t]], outPts[outIdx[t + 1]], outPts[outIdx[t + 2]]) / 2;
            sum += std::fabs(a);
            // Only a strictly opposite turn counts as flipped here, so zero-area triangles pass,
            // unlike in expectContract.
            if (a * outerArea < 0)
                flipped += std::fabs(a);
        }
        // The tolerance is 1e-9 of the outline's area. Only the first five bad rounds are
        // reported, and the final check gives the total.
        if (!ok || std::fabs(sum - expected) > 1e-9 * std::fabs(outerArea) || flipped > 0) {
            if (++wrong <= 5)
                ADD_FAILURE() << "round " << round << ": area " << sum << ", expected " << expected << ", turned over "
                              << flipped;
        }
    }
    EXPECT_EQ(wrong, 0);
}
