// Room finding on wall lines: a square's outline and winding, the point and
// polygon tests that decide nesting (a point on the outline decides
// nothing), points closer than 0.1 as one vertex, and the room's walls and
// ceiling height.
#include "house3d/CBuildRoom.h"
#include "house3d/CHouse.h"
#include "plan2d/PlanLimits.h"
#include "tests/house3d/HousePlans.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace HOUSE3D;

namespace {

RoomLoop squareLoop(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

double signedArea(const RoomLoop& loop)
{
    double a = 0;
    for (size_t i = 0; i + 1 < loop.size(); ++i)
        a += double(loop[i].x) * loop[i + 1].y - double(loop[i + 1].x) * loop[i].y;
    return a / 2;
}

} // namespace

TEST(RoomFinder, SquareGivesOneLeftTurningRoomWithItsFourWalls)
{
    MessageRecorder messages;
    // Walls 1 and 3 run against the others: either direction matches.
    PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 500, 500, 0}, {500, 500, 0, 500}, {0, 0, 0, 500}});
    auto house = givenHouse(plan);
    ASSERT_EQ(house->getRooms().size(), 1u);
    const CRoom& room = *house->getRooms().at(0);
    EXPECT_EQ(room.getPoints().size(), 4u);
    EXPECT_EQ(room.getIndexLists().at(0), (std::vector<int>{0, 1, 2, 3, 0}));
    RoomLoop loop;
    for (int i : room.getIndexLists().at(0))
        loop.push_back({static_cast<float>(room.getPoints()[size_t(i)].first),
                        static_cast<float>(room.getPoints()[size_t(i)].second)});
    EXPECT_GT(signedArea(loop), 0);
    std::vector<int> walls = room.getWallLists().at(0);
    std::sort(walls.begin(), walls.end());
    EXPECT_EQ(walls, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(house->getOuterNormals().at(0), Vec3(0, 0, 1));
    EXPECT_EQ(house->getOuterNormals().at(1), Vec3(-1, 0, 0));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(RoomFinder, CeilingAtTheTallestWallTruncated)
{
    PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 0, 500, 500}, {500, 500, 0, 500}, {0, 500, 0, 0}});
    plan.setWallHeight(0, 250.9f);
    for (int w = 1; w < 4; ++w)
        plan.setWallHeight(w, 240.0f);
    auto house = givenHouse(plan);
    const CRoom& room = *house->getRooms().at(0);
    EXPECT_EQ(room.getMaxWallHeight(), 250);
    EXPECT_FLOAT_EQ(room.getCeiling().geometry().positions.front().y, 250.0f);
    EXPECT_FLOAT_EQ(room.getFloor().geometry().positions.front().y, 0.0f);
}

// A wall height no plan file holds (set on the model directly) is never
// converted as it is: the ceiling stands at the largest plan height, and a
// height that is no number is passed over.
TEST(RoomFinder, CeilingOfAHeightBeyondThePlanLimits)
{
    struct Case {
        const char* name;
        float height;
        int ceiling;
    } cases[] = {
        {"huge", 1e30f, static_cast<int>(PlanLimits::kMaxLength)},
        {"infinite", std::numeric_limits<float>::infinity(), static_cast<int>(PlanLimits::kMaxLength)},
        {"beyond int", 3e9f, static_cast<int>(PlanLimits::kMaxLength)},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 240},
    };
    for (const Case& c : cases) {
        PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 0, 500, 500}, {500, 500, 0, 500}, {0, 500, 0, 0}});
        for (int w = 1; w < 4; ++w)
            plan.setWallHeight(w, 240.0f);
        plan.setWallHeight(0, c.height);
        MessageRecorder messages;
        auto house = givenHouse(plan);
        ASSERT_EQ(house->getRooms().size(), 1u) << c.name;
        EXPECT_EQ(house->getRooms().at(0)->getMaxWallHeight(), c.ceiling) << c.name;
    }
}

TEST(RoomFinder, PointInPolygon)
{
    const RoomLoop square = squareLoop(0, 0, 100, 100);
    struct Case {
        float x, y;
        int expected;
    };
    const Case cases[] = {
        {50, 50, 1},  {150, 50, 0}, {50, -1, 0},  // inside, outside the box
        {100, 50, 2}, {50, 0, 2},   {0, 0, 2},    // on an edge, at a corner
        {50, 100, 2}, {99, 99, 1},  {-0.5f, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBuildRoom::pointInPolygon(square, c.x, c.y), c.expected) << c.x << "," << c.y;

    MessageRecorder messages;
    EXPECT_EQ(CBuildRoom::pointInPolygon({{0, 0}, {1, 0}, {0, 0}}, 0, 0), -1);
    EXPECT_EQ(CBuildRoom::pointInPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5, 5), -1);
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"error,I2DSceneDraw,line 680", "error,I2DSceneDraw,line 685"}));
}

TEST(RoomFinder, PolygonInside)
{
    const RoomLoop big = squareLoop(0, 0, 1000, 1000);
    EXPECT_TRUE(CBuildRoom::polygonInside(squareLoop(300, 300, 600, 600), big));
    EXPECT_FALSE(CBuildRoom::polygonInside(big, squareLoop(300, 300, 600, 600)));
    EXPECT_FALSE(CBuildRoom::polygonInside(squareLoop(2000, 0, 2100, 100), big));
    // A corner square shares two edges with the big one: its inner corner decides.
    EXPECT_TRUE(CBuildRoom::polygonInside(squareLoop(0, 0, 400, 400), big));
}

TEST(RoomFinder, NearPointsAreOneVertexAndDegenerateLinesAreReported)
{
    MessageRecorder messages;
    CBuildRoom finder;
    std::map<int, std::unique_ptr<CWall>> walls;
    std::map<int, std::unique_ptr<CRoom>> rooms;
    const std::vector<RoomLoop> lines = {
        {{0, 0}, {500, 0}}, {{500.05f, 0.05f}, {500, 500}}, {{500, 500}, {0, 500}}, {{0, 500}, {0, 0}},
        {{700, 700}, {700.05f, 700}}};
    EXPECT_TRUE(finder.build(lines, walls, rooms));
    EXPECT_EQ(finder.vertexTable().size(), 5u);
    EXPECT_EQ(rooms.size(), 1u);
    // The degenerate line, then the room's edges without walls to match.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.front(), "error,drawhouseView,349 line");

    CBuildRoom empty;
    EXPECT_FALSE(empty.build({}, walls, rooms));
    EXPECT_FALSE(empty.build({{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, walls, rooms));
    EXPECT_EQ(rooms.size(), 1u);
}
