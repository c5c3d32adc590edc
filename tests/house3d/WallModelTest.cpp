// Walls of the house: openings placed on both faces (moved by half the
// thickness, ordered, refused when they do not fit), edge boxes around the
// openings paired by their place on the centre line, and what the house
// makes of plan walls with rounded ends, no outline or too short an outline.
#include "house3d/CHouse.h"
#include "house3d/CWall.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/PlanRounding.h"
#include "tests/house3d/HousePlans.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace HOUSE3D;

namespace {

// The bounds of all faces of an edge box.
CornerBox boxBounds(const CEdgeMesh& box)
{
    // Far sentinels let the first vertex set both bounds; a box with no sub-meshes would come back
    // with lo above hi.
    Vec3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    // Plan y becomes z here: a box's x and z are plan coordinates and its y is height.
    for (const auto& [n, face] : box.getSubMeshes()) {
        for (const Vec3& p : face->getVertices()) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    return {lo, hi};
}

bool hasPoint(const std::vector<Vec3>& points, const Vec3& p)
{
    return std::find(points.begin(), points.end(), p) != points.end();
}

// A 200-unit wall along x, 20 thick: face 0 along y = -10, face 1 along y = 10.
std::unique_ptr<CWall> givenStraightWall(float thickness = 20)
{
    auto wall = std::make_unique<CWall>(0, thickness, 280, 0, 0, 200, 0);
    // Each face is a plan segment offset by half the thickness; face 0 is the -y side.
    wall->addWallMesh(0, -thickness / 2, 200, -thickness / 2);
    wall->addWallMesh(0, thickness / 2, 200, thickness / 2);
    return wall;
}

// One opening as a test row; for doors low is not read.
struct Opening {
    bool door;
    float x1, x2;
    float low, high; // sill and top of a window; a door's height in high
};

struct PlacementCase {
    std::string name;
    std::vector<Opening> openings;
    // results holds what each add call returns, in order; the two counts are the doors and windows
    // expected on each face afterwards, which can be fewer than the calls that returned true.
    std::vector<bool> results;
    size_t doorsOnFaces;
    size_t windowsOnFaces;
};

// Lets gtest print a case by its name instead of raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class WallPlacement : public ::testing::TestWithParam<PlacementCase> {};

} // namespace

TEST(Wall, LineNormalsAndOpeningsMovedOntoEachFace)
{
    auto wall = givenStraightWall();
    // For a wall running along +x, the right normal points to -y and the left normal to +y.
    EXPECT_EQ(wall->getRightNormal().x, 0.0f);
    EXPECT_EQ(wall->getRightNormal().y, -1.0f);
    EXPECT_EQ(wall->getLeftNormal().y, 1.0f);

    ASSERT_TRUE(wall->addDoor(WallDoor(1, 60, 0, 100, 0, 0, 210, 1, 1, 0)));
    wall->computeNormals();
    wall->buildSideMeshes();
    // Corner pair 0 belongs to the face itself and the door is entry 1; its plan x 60..100 and
    // height 210 reappear on each face with z set to that face's offset, -10 or +10.
    const auto& onRight = wall->getFaces().at(0)->getOpeningCorners().at(1);
    const auto& onLeft = wall->getFaces().at(1)->getOpeningCorners().at(1);
    EXPECT_EQ(onRight.first, Vec3(60, 0, -10));
    EXPECT_EQ(onRight.second, Vec3(100, 210, -10));
    EXPECT_EQ(onLeft.first, Vec3(60, 0, 10));
    EXPECT_EQ(onLeft.second, Vec3(100, 210, 10));
    EXPECT_EQ(wall->getLine().doors.size(), 1u);
}

TEST_P(WallPlacement, OpeningsOnBothFaces)
{
    const PlacementCase& c = GetParam();
    MessageRecorder messages;
    auto wall = givenStraightWall();
    for (size_t i = 0; i < c.openings.size(); ++i) {
        const Opening& o = c.openings[i];
        // A window takes high − low as its height and low as its sill, so a row reads as the span
        // the opening fills.
        const bool placed = o.door ? wall->addDoor(WallDoor(1, o.x1, 0, o.x2, 0, 0, o.high, 1, 1, 0))
                                   : wall->addWindow(WallWindow(o.x1, 0, o.x2, 0, 20, o.high - o.low, o.low));
        EXPECT_EQ(placed, c.results.at(i)) << "opening " << i;
    }
    wall->computeNormals();
    wall->buildSideMeshes();
    wall->buildEdgeMeshes();
    // Each face holds one corner pair for itself plus one per opening it accepted, and the wall
    // builds one edge mesh per pair; refusals by the faces log nothing.
    for (int face = 0; face < 2; ++face)
        EXPECT_EQ(wall->getFaces().at(face)->getOpeningCorners().size(), 1 + c.doorsOnFaces + c.windowsOnFaces)
            << "face " << face;
    EXPECT_EQ(wall->getEdgeMeshes().size(), 1 + c.doorsOnFaces + c.windowsOnFaces);
    EXPECT_TRUE(messages.messages.empty());
}

// A door edge within one unit of either wall end is refused, two units is accepted; doors one unit
// apart both fit, touching doors do not; a sill two units above a 210 door fits, one unit does
// not; a door reaching one unit below a sill is dropped; windows overlapping in x do not both fit,
// even at separate heights.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallPlacement,
    ::testing::Values(
        PlacementCase{"DoorWithinOneUnitOfTheStart", {{true, 1, 40, 0, 210}}, {false}, 0, 0},
        PlacementCase{"DoorWithinOneUnitOfTheEnd", {{true, 160, 199, 0, 210}}, {false}, 0, 0},
        PlacementCase{"DoorTwoUnitsFromTheEnds", {{true, 2, 198, 0, 210}}, {true}, 1, 0},
        PlacementCase{"DoorsOneUnitApart", {{true, 20, 60, 0, 210}, {true, 61, 100, 0, 210}}, {true, true}, 2, 0},
        // The faces refuse the second door; the wall still reports it placed.
        PlacementCase{"DoorsTouching", {{true, 20, 60, 0, 210}, {true, 60, 100, 0, 210}}, {true, true}, 1, 0},
        PlacementCase{"DoorsInReverseOrder", {{true, 120, 160, 0, 210}, {true, 20, 60, 0, 210}}, {true, true}, 2, 0},
        PlacementCase{"WindowClearOfTheDoorBelow", {{true, 20, 100, 0, 210}, {false, 40, 80, 212, 260}},
                      {true, true}, 1, 1},
        PlacementCase{"WindowOnTheDoorsTop", {{true, 20, 100, 0, 210}, {false, 40, 80, 211, 260}}, {true, true},
                      1, 0},
        PlacementCase{"DoorUnderAWindowSill", {{false, 40, 80, 150, 260}, {true, 20, 100, 0, 149}}, {true, true},
                      0, 1},
        PlacementCase{"OverlappingWindows", {{false, 20, 80, 50, 100}, {false, 60, 120, 150, 200}},
                      {true, true}, 0, 1}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(Wall, WindowOnAWallWithoutFacesIsReported)
{
    MessageRecorder messages;
    // No addWallMesh calls, so the wall has no faces to carry openings.
    CWall wall(0, 20, 280, 0, 0, 200, 0);
    EXPECT_FALSE(wall.addDoor(WallDoor(1, 60, 0, 100, 0, 0, 210, 1, 1, 0)));
    EXPECT_FALSE(wall.addWindow(WallWindow(60, 0, 100, 0, 20, 100, 90)));
    // Both adds fail, yet only one message is logged.
    EXPECT_EQ(messages.messages, std::vector<std::string>{"error,Wall,line 105"});
}

TEST(Wall, EdgeBoxesPairOpeningsByTheirPlaceOnTheWall)
{
    // A slanting wall whose faces round a tie differently either side of
    // the origin: face 0 refuses the middle window, face 1 takes all three.
    MessageRecorder messages;
    // The centre line is 1000 long with direction (0.6, 0.8); the offset, the right-hand
    // perpendicular times 2.5, is (2, -1.5), half the thickness 5.
    const PlanPoint a{-300, -400}, b{300, 400};
    PlanPoint u = b - a;
    normalise2(u);
    const PlanPoint shift = PlanPoint{u.y, -u.x} * 2.5f;
    CWall wall(0, 5, 280, a.x, a.y, b.x, b.y);
    for (float side : {1.0f, -1.0f}) {
        // The offset ends land on half units, such as (-298, -401.5), so how rounding treats the
        // tie decides where each face ends.
        const PlanPoint s = roundPlanPoint(a + shift * side), e = roundPlanPoint(b + shift * side);
        wall.addWallMesh(s.x, s.y, e.x, e.y);
    }
    // Spans are distances along the line from its midpoint, the origin, and +500 measures them
    // from a. Before rounding, the first window ends at (-1.2, -1.6) and the second starts at
    // (-0.6, -0.8), one unit further along.
    const float spans[3][2] = {{-62, -2}, {-1, 58}, {98, 138}};
    std::vector<WallWindow> windows;
    for (const auto& span : spans) {
        const PlanPoint e1 = roundPlanPoint(a + u * (span[0] + 500)), e2 = roundPlanPoint(a + u * (span[1] + 500));
        // Height 100 on a sill of 90, so the boxes should span y 90 to 190.
        windows.emplace_back(e1.x, e1.y, e2.x, e2.y, 5, 100, 90);
        wall.addWindow(windows.back());
    }
    wall.computeNormals();
    wall.buildSideMeshes();
    ASSERT_EQ(wall.getFaces().at(0)->getOpeningCorners().size(), 3u);
    ASSERT_EQ(wall.getFaces().at(1)->getOpeningCorners().size(), 4u);

    wall.buildEdgeMeshes();
    // Box 0 plus one box for each window both faces carry; the middle window, held by face 1
    // alone, gets none.
    ASSERT_EQ(wall.getEdgeMeshes().size(), 3u);
    // Boxes of the first and the last window, each around its own span.
    for (const auto& [number, window] : {std::pair{1, windows[0]}, std::pair{2, windows[2]}}) {
        const CornerBox box = boxBounds(*wall.getEdgeMeshes().at(number));
        const PlanPoint mid{(window.x1 + window.x2) / 2, (window.y1 + window.y2) / 2};
        EXPECT_LT(box.first.x, mid.x);
        EXPECT_GT(box.second.x, mid.x);
        EXPECT_LT(box.first.z, mid.y);
        EXPECT_GT(box.second.z, mid.y);
        // A box around the 60-long first window is about 40 wide in x (36 along the line plus the
        // slant of the thickness); one stretched over two windows would exceed 45.
        EXPECT_LT(box.second.x - box.first.x, 45.0f) << "box " << number << " spans one window";
        EXPECT_FLOAT_EQ(box.first.y, 90);
        EXPECT_FLOAT_EQ(box.second.y, 190);
    }
}

TEST(Wall, WallWithoutThicknessHasNoEdgeBoxes)
{
    MessageRecorder messages;
    // Zero thickness puts both faces on the centre line.
    auto wall = givenStraightWall(0);
    wall->computeNormals();
    wall->buildSideMeshes();
    wall->buildEdgeMeshes();
    // No edge boxes and one message, yet the face geometry must hold no NaN or infinity.
    EXPECT_TRUE(wall->getEdgeMeshes().empty());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"error,Wall line 405"});
    for (const auto& [index, face] : wall->getFaces())
        EXPECT_TRUE(allFinite(face->geometry()));
}

TEST(HouseFromPlan, DoorAndWindowMakeNotchHoleAndBoxes)
{
    // A 500 by 500 square of four walls; wall 0 runs along x at y 0.
    PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 0, 500, 500}, {500, 500, 0, 500}, {0, 500, 0, 0}});
    // Centred at x 150 and 80 wide, the door spans x 110 to 190, up to 210.
    plan.addDoorRecord(0, 150, 0, 80, 0, 1, 0)->height = 210;
    // Centred at x 350 and 100 wide, the window spans 300 to 400; a sill of 90 and a height of 120
    // put its top at 210.
    PlanWindow* window = plan.addWindowRecord(0, 350, 0, 100, 12, 1, 0);
    window->height = 120;
    window->sill = 90;
    auto house = givenHouse(plan);

    const CWall& wall = *house->getWalls().at(0);
    EXPECT_EQ(wall.getLine().doors.size(), 1u);
    EXPECT_EQ(wall.getLine().windows.size(), 1u);
    for (const auto& [index, face] : wall.getFaces()) {
        const float z = face->getOutlinePoints().front().z;
        // Each face lies 6 units to one side of the centre line, which the edge boxes below span
        // from -6 to 6.
        EXPECT_FLOAT_EQ(std::fabs(z), 6.0f);
        // The door is a notch of the outline, the window a hole.
        EXPECT_TRUE(hasPoint(face->getOutlinePoints(), {110, 210, z})) << "face " << index;
        EXPECT_TRUE(hasPoint(face->getOutlinePoints(), {190, 0, z})) << "face " << index;
        EXPECT_EQ(face->getHoleLists().size(), 2u);
        EXPECT_TRUE(face->isBuilt());
        // The full face less the openings.
        const auto& corners = face->getOpeningCorners().at(0);
        // Corner pair 0 spans the face, so its x extent is the face length; the openings take 80 ×
        // 210 = 16800 and 100 × 120 = 12000 off length × 280.
        const double length = std::fabs(corners.second.x - corners.first.x);
        EXPECT_NEAR(triangleArea(face->geometry()), length * 280 - 80 * 210 - 100 * 120, 1e-2);
    }
    ASSERT_EQ(wall.getEdgeMeshes().size(), 3u);
    // Box 1 is the door's and box 2 the window's, each running through the wall from face to face.
    const CornerBox door = boxBounds(*wall.getEdgeMeshes().at(1));
    EXPECT_EQ(door.first, Vec3(110, 0, -6));
    EXPECT_EQ(door.second, Vec3(190, 210, 6));
    const CornerBox windowBox = boxBounds(*wall.getEdgeMeshes().at(2));
    EXPECT_EQ(windowBox.first, Vec3(300, 90, -6));
    EXPECT_EQ(windowBox.second, Vec3(400, 210, 6));
}

TEST(HouseFromPlan, WallsFromPlanWalls)
{
    MessageRecorder messages;
    PlanModel plan = givenPlan({{10.5f, -10.5f, 300.4f, -10.4f}, // ends rounded half away from zero
                                {399.6f, 0, 400.4f, 0},           // rounds to one point: no wall
                                {0, 100, 300, 100},              // no outline
                                {0, 200, 300, 200},              // one outline segment
                                {0, 300, 300, 300}});            // three outline segments
    // Outlines are rebuilt from the plan walls, then a copy is edited: wall 2 loses its outline,
    // wall 3 keeps one segment, wall 4 gets a third.
    rebuildWallOutlines(plan);
    std::map<int, std::vector<OutlineSegment>> outlines = plan.outlines();
    outlines.erase(2);
    outlines[3].resize(1);
    outlines[4].push_back({0, 0, 10, 10});
    PlanWindow* window = plan.addWindowRecord(2, 150, 100, 60, 12, 1, 0);
    window->height = 100;
    window->sill = 90;
    CHouse house(plan, outlines);

    // Five plan walls become three: the one that collapses to a point and the one with a single
    // outline segment are dropped; the one without outline stays.
    ASSERT_EQ(house.getWalls().size(), 3u);
    const WallSegment& rounded = house.getWalls().at(0)->getLine();
    // 10.5 → 11, -10.5 → -11, 300.4 → 300, -10.4 → -10.
    EXPECT_EQ(rounded.start().x, 11);
    EXPECT_EQ(rounded.start().y, -11);
    EXPECT_EQ(rounded.end().x, 300);
    EXPECT_EQ(rounded.end().y, -10);
    EXPECT_EQ(house.getWalls().at(0)->getFaces().size(), 2u);
    // The wall without outline stays, faceless; its window is reported.
    EXPECT_TRUE(house.getWalls().at(1)->getFaces().empty());
    EXPECT_EQ(house.getWalls().at(1)->getLine().start().y, 100);
    EXPECT_EQ(house.getWalls().at(2)->getLine().start().y, 300);
    EXPECT_EQ(house.getWalls().at(2)->getFaces().size(), 2u);
    // The second message is the one a faceless wall gives for a window.
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"error,House line 39", "error,Wall,line 105"}));
}
