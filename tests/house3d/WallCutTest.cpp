/*
 * Tests the 2D cutting behind wall panels. A segment classifier is checked first, then subtract,
 * which removes an axis-aligned rectangle from a polygon in either winding. cutFace clips a
 * dragged rectangle to a face and takes its openings out, giving outlines whose first loop is the
 * boundary and whose later loops are holes. The tables apply subtract one opening at a time to
 * every piece the previous cut left.
 */
#include "house3d/WallCut.h"

#include "tests/house3d/HouseFixtures.h"

#include <gtest/gtest.h>

using namespace HOUSE3D;
using WallCut::Rect;

namespace {

using Loop = std::vector<Vec2>;

// Shoelace area over an open loop, with the last point wrapping to the first. It is positive for
// counter-clockwise loops.
double area(const Loop& loop)
{
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec2& p = loop[i];
        const Vec2& q = loop[(i + 1) % loop.size()];
        a += double(p.u) * q.v - double(q.u) * p.v;
    }
    return a / 2;
}

// Both windings list four corners. For 0..4, the ccw loop has area +16 and the cw loop -16.
Loop rectangle(float u0, float v0, float u1, float v1, bool ccw)
{
    if (ccw)
        return {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    return {{u1, v0}, {u0, v0}, {u0, v1}, {u1, v1}};
}

} // namespace

// The table fixes these codes: 1 for a crossing, 0 for parallel segments apart, 2 and 5 for
// collinear overlap in the same and the opposite direction, 4 when the second segment starts
// inside the first, and 3 when both start at the same point. A second segment starting at the
// first one's end gives 0.
TEST(WallCut, SegmentClassifier)
{
    const struct {
        Vec2 p1, p2, p3, p4;
        int code;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0},
        {{0, 0}, {2, 0}, {0, 0}, {0, 2}, 3},  {{1, 0}, {3, 0}, {0, 0}, {2, 0}, 2},
        {{1, 0}, {3, 0}, {2, 0}, {0, 0}, 5},  {{0, 0}, {2, 0}, {1, 0}, {1, 2}, 4},
        {{0, 0}, {2, 0}, {2, 0}, {3, 1}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallCut::classifySegments(c.p1, c.p2, c.p3, c.p4), c.code)
            << c.p1.u << "," << c.p1.v << " " << c.p2.u << "," << c.p2.v << " / " << c.p3.u << "," << c.p3.v << " "
            << c.p4.u << "," << c.p4.v;
}

// Openings flush with the rectangle leave no slivers, in either winding.
TEST(WallCut, SubtractingOpeningsFromTheRectangle)
{
    const struct {
        const char* name;
        Loop subject;
        std::vector<Rect> openings;
        std::vector<std::size_t> points; // per remaining polygon
        double area;
    } cases[] = {
        {"door notch", rectangle(0, 0, 4, 4, true), {{1, 0, 2, 2}}, {8}, 14},
        {"corner window", rectangle(0, 0, 4, 4, true), {{0, 0, 1, 1}}, {6}, 15},
        {"beyond the right half", rectangle(0, 0, 4, 4, true), {{2, -1, 5, 5}}, {4}, 8},
        {"two full-height doors", rectangle(0, 0, 6, 4, true), {{1, 0, 2, 5}, {3, 0, 4, 5}}, {4, 4, 4}, 16},
        {"everything", rectangle(0, 0, 4, 4, true), {{-1, -1, 5, 5}}, {}, 0},
        {"touching outside", rectangle(0, 0, 4, 4, true), {{4, 0, 5, 4}}, {4}, 16},
    };
    for (bool ccw : {true, false})
        for (const auto& c : cases) {
            // The cw subject is rebuilt from the ccw one's width, read from its third corner,
            // because every subject is 4 high.
            std::vector<Loop> polygons{ccw ? c.subject : rectangle(0, 0, c.subject[2].u, 4, false)};
            for (const Rect& r : c.openings) {
                std::vector<Loop> next;
                for (const Loop& p : polygons)
                    for (Loop& piece : WallCut::subtract(p, r, ccw))
                        next.push_back(piece);
                polygons = next;
            }
            ASSERT_EQ(polygons.size(), c.points.size()) << c.name << (ccw ? " ccw" : " cw");
            double total = 0;
            for (std::size_t i = 0; i < polygons.size(); ++i) {
                EXPECT_EQ(polygons[i].size(), c.points[i]) << c.name;
                const double a = area(polygons[i]);
                // A piece in the wrong winding would cancel area in the total.
                EXPECT_EQ(a > 0, ccw) << c.name << ": winding kept";
                total += std::fabs(a);
            }
            EXPECT_DOUBLE_EQ(total, c.area) << c.name;
        }
}

TEST(WallCut, TheRightHalfLeavesTheLeftHalf)
{
    const auto left = WallCut::subtract(rectangle(0, 0, 4, 4, true), {2, -1, 5, 5}, true);
    ASSERT_EQ(left.size(), 1u);
    for (const Vec2& p : left[0]) {
        EXPECT_TRUE(p.u == 0 || p.u == 2);
        EXPECT_TRUE(p.v == 0 || p.v == 4);
    }
}

// Face 1 of wall 12, 400 along x and 280 high, a door at 40..130 (210 high)
// and a window at 200..300 (100..200 high).
class CutOnFace : public ::testing::Test {
protected:
    // The face for these tests is 400 wide and 280 high, with a door at 40..130 and a window at
    // 200..300.
    std::unique_ptr<CWallMesh> face = givenFace({0, 0, 1});

    std::optional<WallCut::Panel> cut(Vec3 c1, Vec3 c2) const
    {
        return WallCut::cutFace(face->getOpeningCorners(), face->getNormal(), false, c1, c2);
    }
    // Counts the loops of one polygon: the boundary, then any holes.
    static std::size_t loops(const WallCut::Panel& p, int polygon) { return p.outline.at(polygon).size(); }
};

TEST_F(CutOnFace, AroundAWholeWindowGivesAHole)
{
    // The drag encloses the whole window and misses the door, so the window becomes a hole.
    const auto panel = cut({180, 50, 0}, {320, 250, 0});
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->outline.size(), 1u);
    ASSERT_EQ(loops(*panel, 0), 2u);
    EXPECT_EQ(panel->outline.at(0).at(0).size(), 4u);
    const auto& hole = panel->outline.at(0).at(1);
    ASSERT_EQ(hole.size(), 4u);
    for (const Vec3& p : hole) {
        EXPECT_TRUE(p.x == 200 || p.x == 300);
        EXPECT_TRUE(p.y == 100 || p.y == 200);
        EXPECT_EQ(p.z, 0);
    }
    EXPECT_EQ(panel->minCorner, Vec3(180, 50, 0));
    EXPECT_EQ(panel->maxCorner, Vec3(320, 250, 0));
}

TEST_F(CutOnFace, OverHalfAWindowGivesANotch)
{
    // The drag starts at 250, inside the window, so the window's right half bites into the panel's
    // left edge and gives an 8-point outline.
    const auto panel = cut({250, 50, 0}, {350, 250, 0});
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->outline.size(), 1u);
    EXPECT_EQ(loops(*panel, 0), 1u);
    EXPECT_EQ(panel->outline.at(0).at(0).size(), 8u);
}

TEST_F(CutOnFace, BeyondTheFaceIsClipped)
{
    const auto panel = cut({350, 250, 0}, {500, 400, 0});
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->minCorner, Vec3(350, 250, 0));
    EXPECT_EQ(panel->maxCorner, Vec3(400, 280, 0));
}

TEST_F(CutOnFace, AcrossAFullDoorSplitsInTwo)
{
    // The door rises past the drag's 150 height, so it cuts the drag fully into the pieces 20..40
    // and 130..150.
    const auto panel = cut({20, 0, 0}, {150, 150, 0});
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->outline.size(), 2u);
}

TEST_F(CutOnFace, NothingIsCut)
{
    // A drag inside an opening or outside the face, or one without width or height, leaves nothing
    // to cut.
    const struct {
        const char* name;
        Vec3 c1, c2;
    } cases[] = {
        {"inside a window", {210, 110, 0}, {290, 190, 0}},
        {"zero drag", {100, 100, 0}, {100, 100, 0}},
        {"no height", {100, 100, 0}, {150, 100, 0}},
        {"off the face", {450, 10, 0}, {500, 100, 0}},
        {"above the face", {10, 300, 0}, {100, 400, 0}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(cut(c.c1, c.c2)) << c.name;
}

TEST_F(CutOnFace, WindingFollowsTheFaceNormal)
{
    auto front = cut({180, 50, 0}, {320, 250, 0});
    auto backFace = givenFace({0, 0, -1});
    auto back = WallCut::cutFace(backFace->getOpeningCorners(), backFace->getNormal(), false, {180, 50, 0},
                                 {320, 250, 0});
    ASSERT_TRUE(front && back);
    auto signedArea = [](const std::vector<Vec3>& loop) {
        double a = 0;
        for (std::size_t i = 0; i < loop.size(); ++i)
            a += double(loop[i].x) * loop[(i + 1) % loop.size()].y -
                 double(loop[(i + 1) % loop.size()].x) * loop[i].y;
        return a;
    };
    // A negative product means opposite windings: the back face's normal reverses the outline, and
    // a hole runs against its boundary.
    EXPECT_LT(signedArea(front->outline.at(0).at(0)) * signedArea(back->outline.at(0).at(0)), 0);
    EXPECT_LT(signedArea(front->outline.at(0).at(0)) * signedArea(front->outline.at(0).at(1)), 0)
        << "the hole runs the other way";
}
