// Wall outlines: free walls, mitred corners, T-joins and a thinner wall
// running on in line, in the segment order house construction relies on.
#include "plan2d/WallOutline.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

namespace {

using Segments = std::vector<OutlineSegment>;

// Segments are compared in order, count first, then each end within 1e-3, so a change in the order
// outlines are produced fails these tests.
void expectOutline(const Segments& got, const Segments& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x1, expected[i].x1, 1e-3f) << what << " segment " << i;
        EXPECT_NEAR(got[i].y1, expected[i].y1, 1e-3f) << what << " segment " << i;
        EXPECT_NEAR(got[i].x2, expected[i].x2, 1e-3f) << what << " segment " << i;
        EXPECT_NEAR(got[i].y2, expected[i].y2, 1e-3f) << what << " segment " << i;
    }
}

// The outline is computed into an empty vector, so its segments are only those of this wall.
Segments outlineOf(const PlanModel& plan, int wall)
{
    Segments out;
    computeWallOutline(plan, wall, out);
    return out;
}

// A 20 thick wall gives sides at y 10 and -10: the first side runs forward, the second back, then
// the cap at the start and the cap at the end.
TEST(WallOutline, FreeWallHasTwoSidesAndTwoCaps)
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 100, 0, 20);
    expectOutline(outlineOf(plan, w),
                  {{0, 10, 100, 10}, {100, -10, 0, -10}, {0, 10, 0, -10}, {100, -10, 100, 10}},
                  "free wall");
}

// The shared corner drops its cap from both outlines, leaving three segments each: two sides and
// the free end's cap.
TEST(WallOutline, RightAngleCornerIsMitred)
{
    PlanModel plan;
    const int a = givenWall(plan, 0, 0, 100, 0, 20);
    const int b = givenWall(plan, 100, 0, 100, 100, 20);
    // Inner sides meet at (90, 10), outer sides at (110, -10); no cap at the corner.
    expectOutline(outlineOf(plan, a), {{0, 10, 90, 10}, {110, -10, 0, -10}, {0, 10, 0, -10}},
                  "first wall");
    expectOutline(outlineOf(plan, b), {{90, 10, 90, 100}, {110, 100, 110, -10}, {110, 100, 90, 100}},
                  "second wall");
}

// The stem's sides stop at y 10, the run's near side, while the run's near sides stop at x 90 and
// 110, the stem's sides.
TEST(WallOutline, TJoinMeetsBothWallsOfTheRun)
{
    PlanModel plan;
    const int left = givenWall(plan, 0, 0, 100, 0, 20);
    const int right = givenWall(plan, 100, 0, 200, 0, 20);
    const int stem = givenWall(plan, 100, 0, 100, 100, 20);
    expectOutline(outlineOf(plan, stem), {{90, 10, 90, 100}, {110, 100, 110, 10}, {110, 100, 90, 100}},
                  "stem");
    // The run's side away from the stem ends square at the joint.
    expectOutline(outlineOf(plan, left), {{0, 10, 90, 10}, {100, -10, 0, -10}, {0, 10, 0, -10}},
                  "left");
    expectOutline(outlineOf(plan, right),
                  {{110, 10, 200, 10}, {200, -10, 100, -10}, {200, -10, 200, 10}}, "right");
}

// The 20 thick wall keeps its full sides to x 100 and gains two steps closing the gap from 5 to 10
// above and below, while the 10 thick wall has no cap at the joint.
TEST(WallOutline, ThinnerWallRunningOnGetsClosingSteps)
{
    PlanModel plan;
    const int thick = givenWall(plan, 0, 0, 100, 0, 20);
    const int thin = givenWall(plan, 100, 0, 200, 0, 10);
    expectOutline(outlineOf(plan, thick),
                  {{0, 10, 100, 10}, {100, -10, 0, -10}, {0, 10, 0, -10}, {100, 5, 100, 10},
                   {100, -5, 100, -10}},
                  "thick wall");
    expectOutline(outlineOf(plan, thin), {{100, 5, 200, 5}, {200, -5, 100, -5}, {200, -5, 200, 5}},
                  "thin wall");
}

// The stale outline under key 7 proves the rebuild clears outlines first; an empty plan returns
// false and leaves none, while two walls meeting at a corner each get three segments.
TEST(WallOutline, RebuildStoresEveryWallAndReportsAnEmptyPlan)
{
    PlanModel plan;
    plan.outlines()[7] = {{1, 2, 3, 4}};
    EXPECT_FALSE(rebuildWallOutlines(plan));
    EXPECT_TRUE(plan.outlines().empty());

    givenWall(plan, 0, 0, 100, 0);
    givenWall(plan, 100, 0, 100, 100);
    EXPECT_TRUE(rebuildWallOutlines(plan));
    ASSERT_EQ(plan.outlines().size(), 2u);
    EXPECT_EQ(plan.outlines().at(0).size(), 3u);
    EXPECT_EQ(plan.outlines().at(1).size(), 3u);
}

} // namespace
