// A plan becomes a house: rooms found from the wall graph (neighbours,
// holes, rooms cut out of the room around them), the number of rooms each
// wall bounds, exterior walls facing into their room, floors up and
// ceilings down, room areas as computed by hand.
#include "house3d/CBuildRoom.h"
#include "house3d/CHouse.h"
#include "tests/house3d/HousePlans.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace HOUSE3D;

namespace {

// Lists four walls that run around the rectangle in order. Each wall starts where the previous one
// ends, and the last returns to (x0, y0), so the loop closes.
std::vector<GivenWall> square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

// Takes the left list by value so it can append to that copy and return it. This lets a case join
// a square to another wall list in one expression, as RoomStandingInsideARoom does.
std::vector<GivenWall> operator+(std::vector<GivenWall> a, const std::vector<GivenWall>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One plan and what the house built from it must show. The test checks every field except name
// against the built house, and name only labels the test.
struct TopologyCase {
    std::string name;
    std::vector<GivenWall> walls;
    bool found;                // whether the room search succeeds
    std::vector<double> areas; // m², ascending
    int exterior;              // walls bounding one room
    int interior;              // walls bounding two
    int holes;                 // hole lists over all rooms
};

std::vector<TopologyCase> topologyCases()
{
    // Areas are written in plan units squared and divided by this to get m². For example,
    // ClosedSquare is 500 × 500 = 250000.
    const double m2 = kMetre * kMetre;
    // Hand-computed areas for the nested cases. In RoomStandingInsideARoom the outer room is 1000²
    // − 300² = 910000 and the inner room is 90000; the inner loop is the one hole. In
    // TwoTouchingRoomsInsideARoom the two inner rooms are 200 × 200 = 40000 each, and the outer
    // room is 1200² − 400 × 200 = 1360000. In RoomInTheCornerOfARoom the small room shares two
    // outer walls, so it is cut out of the outline (1000² − 400² = 840000) rather than becoming a
    // hole. The open plans build no rooms.
    return {
        {"ClosedSquare", square(0, 0, 500, 500), true, {250000 / m2}, 4, 0, 0},
        {"TwoRoomsSharingAWall",
         {{0, 0, 300, 0}, {300, 0, 600, 0}, {600, 0, 600, 400}, {600, 400, 300, 400}, {300, 400, 0, 400},
          {0, 400, 0, 0}, {300, 0, 300, 400}},
         true, {120000 / m2, 120000 / m2}, 6, 1, 0},
        {"Cross",
         {{0, 0, 400, 0}, {400, 0, 800, 0}, {800, 0, 800, 400}, {800, 400, 800, 800}, {800, 800, 400, 800},
          {400, 800, 0, 800}, {0, 800, 0, 400}, {0, 400, 0, 0}, {400, 0, 400, 400}, {400, 400, 400, 800},
          {0, 400, 400, 400}, {400, 400, 800, 400}},
         true, {160000 / m2, 160000 / m2, 160000 / m2, 160000 / m2}, 8, 4, 0},
        {"RoomStandingInsideARoom", square(0, 0, 1000, 1000) + square(300, 300, 600, 600), true,
         {90000 / m2, 910000 / m2}, 4, 4, 1},
        {"RoomInTheCornerOfARoom",
         {{0, 0, 400, 0}, {400, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 400},
          {0, 400, 0, 0}, {400, 0, 400, 400}, {400, 400, 0, 400}},
         true, {160000 / m2, 840000 / m2}, 6, 2, 0},
        {"TwoTouchingRoomsInsideARoom",
         square(0, 0, 1200, 1200)
             + std::vector<GivenWall>{{300, 300, 500, 300}, {500, 300, 700, 300}, {700, 300, 700, 500},
                                      {700, 500, 500, 500}, {500, 500, 300, 500}, {300, 500, 300, 300},
                                      {500, 300, 500, 500}},
         true, {40000 / m2, 40000 / m2, 1360000 / m2}, 4, 7, 1},
        {"SquareWithADanglingWall",
         {{0, 0, 500, 0}, {500, 0, 500, 250}, {500, 250, 500, 500}, {500, 500, 0, 500}, {0, 500, 0, 0},
          {500, 250, 800, 250}},
         true, {250000 / m2}, 5, 0, 0},
        {"OpenChain", {{0, 0, 500, 0}, {500, 0, 500, 500}}, false, {}, 0, 0, 0},
        {"FreeTJunction", {{0, 0, 250, 0}, {250, 0, 500, 0}, {250, 0, 250, 300}}, false, {}, 0, 0, 0},
    };
}

// gtest finds this overload by argument lookup and prints a failing parameter as its case name
// instead of raw bytes.
void PrintTo(const TopologyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HouseTopology : public ::testing::TestWithParam<TopologyCase> {};

// The outline polygon of a room, closed.
RoomLoop outlineOf(const CRoom& room)
{
    // Index list 0 is the room's outer loop. Each index selects a plan point, which is widened to
    // the float pair that pointInPolygon takes.
    RoomLoop loop;
    for (int i : room.getIndexLists().at(0)) {
        const auto& p = room.getPoints().at(static_cast<size_t>(i));
        loop.push_back({static_cast<float>(p.first), static_cast<float>(p.second)});
    }
    return loop;
}

} // namespace

TEST_P(HouseTopology, RoomsWallCountsAndNormals)
{
    const TopologyCase& c = GetParam();
    // The recorder is installed before the house is built, so any message box raised during the
    // build is captured. The check below expects none. The streamed front() runs only when that
    // expectation fails, so it never reads an empty vector.
    MessageRecorder messages;
    PlanModel plan = givenPlan(c.walls);
    auto house = givenHouse(plan);

    EXPECT_EQ(house->roomsBuilt(), c.found);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
    // The house keeps one wall per given wall and neither splits nor merges plan walls.
    ASSERT_EQ(house->getWalls().size(), c.walls.size());

    std::vector<double> areas;
    int holes = 0;
    for (const auto& [id, room] : house->getRooms()) {
        const MeshGeometry& floor = room->getFloor().geometry();
        const MeshGeometry& ceiling = room->getCeiling().geometry();
        ASSERT_FALSE(floor.normals.empty());
        ASSERT_FALSE(ceiling.normals.empty());
        EXPECT_GT(floor.normals.front().y, 0.99f) << "floor " << id << " faces up";
        EXPECT_LT(ceiling.normals.front().y, -0.99f) << "ceiling " << id << " faces down";
        // The ceiling sits at the 280 wall height that givenPlan gives every wall.
        EXPECT_FLOAT_EQ(ceiling.positions.front().y, 280.0f);
        EXPECT_EQ(room->getMaxWallHeight(), 280);
        EXPECT_NEAR(triangleArea(floor), triangleArea(ceiling), 1e-3);
        areas.push_back(triangleArea(floor) / (kMetre * kMetre));
        // Index lists past the first are hole loops. A closed list repeats its first index, so n
        // edges take n + 1 indices and need n walls.
        holes += static_cast<int>(room->getIndexLists().size()) - 1;
        // One wall per outline edge.
        for (const auto& [k, list] : room->getIndexLists())
            EXPECT_EQ(room->getWallLists().at(k).size() + 1, list.size());
    }
    // Room map order says nothing about size, so areas are sorted to match the ascending expected
    // list.
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], c.areas[i], 1e-3) << "room " << i;
    EXPECT_EQ(holes, c.holes);

    int exterior = 0, interior = 0;
    for (const auto& [id, wall] : house->getWalls()) {
        // at() throws if the house counted no rooms for a wall, which stops the test.
        const int count = house->getWallRoomCounts().at(id);
        exterior += count == 1;
        interior += count == 0;
        EXPECT_EQ(wall->isExterior(), count == 1) << "wall " << id;
        ASSERT_EQ(wall->getFaces().size(), 2u);
        const Vec3 n0 = wall->getFaces().at(0)->getNormal();
        const Vec3 n1 = wall->getFaces().at(1)->getNormal();
        if (count == 1) {
            // Both faces look along the outer normal, into the room.
            const Vec3 n = wall->getOuterNormal();
            EXPECT_NEAR(n.length(), 1.0f, 1e-5);
            EXPECT_GT(n0.dot(n), 0.99f);
            EXPECT_GT(n1.dot(n), 0.99f);
            // Plan y maps to 3D z, so the probe steps 20 units off the wall's midpoint using n.x
            // and n.z. pointInPolygon returning 1 is taken as inside.
            const PlanPoint mid = (wall->getLine().start() + wall->getLine().end()) * 0.5f;
            bool intoARoom = false;
            for (const auto& [rid, room] : house->getRooms())
                intoARoom = intoARoom
                    || CBuildRoom::pointInPolygon(outlineOf(*room), mid.x + 20 * n.x, mid.y + 20 * n.z) == 1;
            EXPECT_TRUE(intoARoom) << "wall " << id;
        } else {
            // Any count other than 1 takes this branch. The two faces must point opposite ways,
            // and the outer normal stays the zero vector.
            EXPECT_LT(n0.dot(n1), -0.99f) << "wall " << id << " faces look away from each other";
            EXPECT_EQ(wall->getOuterNormal(), Vec3());
        }
        // The wall's own box closes its top and ends.
        EXPECT_EQ(wall->getEdgeMeshes().size(), 1u);
    }
    EXPECT_EQ(exterior, c.exterior);
    EXPECT_EQ(interior, c.interior);
}

// The name generator gives each instance its case name, for example
// Plans/HouseTopology.RoomsWallCountsAndNormals/ClosedSquare.
INSTANTIATE_TEST_SUITE_P(Plans, HouseTopology, ::testing::ValuesIn(topologyCases()),
                         [](const ::testing::TestParamInfo<TopologyCase>& info) { return info.param.name; });
