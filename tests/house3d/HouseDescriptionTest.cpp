// The house written into its description and read back: the same records
// (names, triangles, light-map coordinates, texture settings) and the same
// exterior walls; restores follow the stored keys, gaps included; a
// malformed name ends the load; destroying a house leaves no engine object.
#include "house3d/CHouse.h"
#include "house3d/CRoom.h"
#include "house3d/CWall.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/house3d/HouseFixtures.h"
#include "tests/house3d/HousePlans.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace HOUSE3D;

namespace {

// Two rooms side by side; the front wall has a door and a window.
PlanModel givenTwoRoomPlan()
{
    // The seven segments run round a 600 by 400 outline and split it at x 300, giving the two
    // rooms.
    PlanModel plan = givenPlan({{0, 0, 300, 0}, {300, 0, 600, 0}, {600, 0, 600, 400}, {600, 400, 300, 400},
                                {300, 400, 0, 400}, {0, 400, 0, 0}, {300, 0, 300, 400}});
    plan.addDoorRecord(0, 100, 0, 80, 0, 1, 0)->height = 210;
    PlanWindow* window = plan.addWindowRecord(1, 450, 0, 100, 12, 1, 0);
    window->height = 120;
    window->sill = 90;
    return plan;
}

std::unique_ptr<CHouse> givenTexturedHouse(PlanModel& plan, IHouseMeshBackend* backend)
{
    // Each setting made here (house name, texture on face 1 of wall 0, a background panel, room
    // 1's floor texture and light map) is something the round-trip test expects to read back.
    auto house = givenHouse(plan, backend);
    house->setName("flat-7");
    CWallMesh& face = *house->getWalls().at(0)->getFaces().at(1);
    face.setTextureName("brick.jpg");
    face.setTextureSize(120, 80);
    face.setTextureRotation(15);
    face.setTextureOffset(0.25f, 0.5f);
    // Coordinates are recomputed once size, rotation and offset are all in place.
    face.updateTextureCoords();
    face.addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    CGroundMesh& floor = house->getRooms().at(1)->getFloor();
    floor.setTextureName("oak.jpg");
    floor.setLightMap("bake_floor_1");
    return house;
}

std::vector<std::string> namesOf(const Tessel::HouseSceneInfo& info)
{
    std::vector<std::string> names;
    for (const auto& r : info.subMeshes)
        names.push_back(r.name);
    return names;
}

} // namespace

TEST(HouseDescription, SavedHouseComesBackTheSame)
{
    FakeMeshBackend engine;
    PlanModel plan = givenTwoRoomPlan();
    Tessel::HouseSceneInfo saved;
    std::map<int, bool> exterior;
    {
        auto house = givenTexturedHouse(plan, &engine);
        house->getSceneInfo(saved);
        for (const auto& [id, wall] : house->getWalls())
            exterior[id] = wall->isExterior();
    }
    EXPECT_EQ(saved.planName, "flat-7");
    EXPECT_EQ(saved.planFile, "flat-7");
    const std::vector<std::string> names = namesOf(saved);
    // Wall 0: its faces (face 1 with its panel), then the faces of its
    // edge boxes; ...; the rooms' floors and ceilings last.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(names[0], "0/wall/0/wallmesh/0");
    EXPECT_EQ(names[1], "0/wall/0/wallmesh/1");
    EXPECT_EQ(names[2], "0/wall/0/wallmesh/1/bgwallmesh/0");
    EXPECT_EQ(names[3], "0/wall/0/edgemesh/0/edgesubmesh/0");
    EXPECT_EQ(names[names.size() - 4], "0/room/0/groundmesh/0");
    EXPECT_EQ(names[names.size() - 3], "0/room/0/roofmesh/0");
    EXPECT_EQ(names.back(), "0/room/1/roofmesh/0");
    for (const auto& r : saved.subMeshes) {
        // Every record carries flag 1, has triangles, and has one light-map coordinate per
        // position.
        EXPECT_EQ(r.flag, 1) << r.name;
        EXPECT_FALSE(r.indices.empty()) << r.name;
        EXPECT_EQ(r.lightMapCoords.size(), r.positions.size()) << r.name;
    }

    CHouse restored(&engine);
    MessageRecorder messages;
    restored.load(saved);
    // gtest builds the streamed text only when the check fails, so front() is read only when the
    // list is not empty.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
    EXPECT_EQ(restored.getName(), "flat-7");
    EXPECT_EQ(restored.getRooms().size(), 2u);
    ASSERT_EQ(restored.getWalls().size(), exterior.size());
    for (const auto& [id, wall] : restored.getWalls()) {
        EXPECT_EQ(wall->getId(), id);
        EXPECT_EQ(wall->isExterior(), exterior.at(id)) << "wall " << id;
    }
    EXPECT_TRUE(restored.getRooms().at(1)->getFloor().hasLightMap());

    Tessel::HouseSceneInfo again;
    restored.getSceneInfo(again);
    // Saving the restored house must give the same names in the same order and equal records.
    EXPECT_EQ(namesOf(again), names);
    for (size_t i = 0; i < saved.subMeshes.size() && i < again.subMeshes.size(); ++i)
        EXPECT_TRUE(again.subMeshes[i] == saved.subMeshes[i]) << saved.subMeshes[i].name;
}

TEST(HouseDescription, RestoreFollowsStoredKeysWithGaps)
{
    FakeMeshBackend engine;
    PlanModel plan = givenTwoRoomPlan();
    Tessel::HouseSceneInfo saved;
    bool wall3Exterior = false;
    {
        auto house = givenHouse(plan, &engine);
        house->getSceneInfo(saved);
        wall3Exterior = house->getWalls().at(3)->isExterior();
    }
    Tessel::HouseSceneInfo partial;
    // rfind(prefix, 0) == 0 is a prefix test, so only the records of wall 3 and room 0 are kept.
    for (const auto& r : saved.subMeshes)
        if (r.name.rfind("0/wall/3/", 0) == 0 || r.name.rfind("0/room/0/", 0) == 0)
            partial.subMeshes.push_back(r);

    MessageRecorder messages;
    CHouse restored(&engine);
    restored.load(partial);
    EXPECT_TRUE(messages.messages.empty());
    // Walls are keyed by the stored wall number, so the single restored wall sits at 3, not 0.
    ASSERT_EQ(restored.getWalls().size(), 1u);
    ASSERT_EQ(restored.getWalls().count(3), 1u);
    ASSERT_EQ(restored.getRooms().size(), 1u);
    const CWall& wall = *restored.getWalls().at(3);
    EXPECT_EQ(wall.getId(), 3);
    EXPECT_TRUE(wall3Exterior);
    EXPECT_EQ(wall.isExterior(), wall3Exterior);

    // Panels cut on the reloaded face are named after it.
    CWallMesh& face = *wall.getFaces().at(1);
    EXPECT_EQ(face.getWallId(), 3);
    EXPECT_EQ(face.getFaceIndex(), 1);
    // The face restored from "0/wall/3/..." keeps wall id 3 and face 1, so a panel cut on it takes
    // those numbers in its name.
    face.addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    EXPECT_TRUE(engine.hasMesh("0/wall/3/wallmesh/1/bgwallmesh/0"));

    Tessel::HouseSceneInfo again;
    restored.getSceneInfo(again);
    partial.subMeshes.clear();
    for (const auto& r : again.subMeshes)
        if (r.name.find("bgwallmesh") == std::string::npos)
            partial.subMeshes.push_back(r);
    // Panel records are dropped before comparing; the first record left is face 0 of wall 3.
    EXPECT_EQ(namesOf(partial).front(), "0/wall/3/wallmesh/0");
}

TEST(HouseDescription, HouseWithoutRoomsWritesOnlyWalls)
{
    // Two walls meeting at a corner enclose no room, so only wall records are written.
    PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 0, 500, 500}});
    auto house = givenHouse(plan);
    Tessel::HouseSceneInfo info;
    house->getSceneInfo(info);
    ASSERT_FALSE(info.subMeshes.empty());
    for (const auto& r : info.subMeshes)
        EXPECT_EQ(r.name.rfind("0/wall/", 0), 0u) << r.name;
    CHouse restored;
    restored.load(info);
    EXPECT_TRUE(restored.getRooms().empty());
    EXPECT_EQ(restored.getWalls().size(), 2u);
}

struct BadRecordCase {
    std::string name;
    std::string badName;
    size_t position; // where the bad record goes
    // The exact messages the load must report, in order; empty for none.
    std::vector<std::string> messages;
    size_t walls;    // walls restored
    size_t rooms;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BadRecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class HouseDescriptionBadName : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(HouseDescriptionBadName, EndsOrSkipsAsItShould)
{
    const BadRecordCase& c = GetParam();
    PlanModel plan = givenPlan({{0, 0, 500, 0}, {500, 0, 500, 500}, {500, 500, 0, 500}, {0, 500, 0, 0}});
    Tessel::HouseSceneInfo info;
    // The house exists only for this statement; the test keeps only its description.
    givenHouse(plan)->getSceneInfo(info);
    Tessel::SubMeshData bad = info.subMeshes.front();
    bad.name = c.badName;
    // The bad record is a copy of the first record with only its name changed, inserted at
    // position.
    info.subMeshes.insert(info.subMeshes.begin() + static_cast<long>(c.position), bad);

    MessageRecorder messages;
    CHouse restored;
    restored.load(info);
    EXPECT_EQ(messages.messages, c.messages);
    EXPECT_EQ(restored.getWalls().size(), c.walls);
    EXPECT_EQ(restored.getRooms().size(), c.rooms);
    // A load ended early leaves the exterior flags unset.
    const bool ended = !c.messages.empty() && c.messages.front().rfind("error,House", 0) == 0;
    for (const auto& [id, wall] : restored.getWalls())
        EXPECT_EQ(wall->isExterior(), !ended) << "wall " << id;
}

// Position 5 puts the bad record after wall 0's five records, so that wall is restored before the
// load ends. A house-level error at position 0 ends before anything is restored, and an unknown
// room or wall part is skipped, leaving all four walls and the room. The lambda names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, HouseDescriptionBadName,
    ::testing::Values(BadRecordCase{"FirstPartNotZero", "1/wall/0/wallmesh/0", 0, {"error,House line 335"}, 0, 0},
                      BadRecordCase{"UnknownKind", "0/door/0/wallmesh/0", 0, {"error,House line 329"}, 0, 0},
                      BadRecordCase{"TooFewParts", "0/wall/0", 0, {"error,House line 341"}, 0, 0},
                      // Wall 0's own records (2 faces, 3 edge faces) come first.
                      BadRecordCase{"AfterTheFirstWall", "0/wall", 5, {"error,House line 341"}, 1, 0},
                      BadRecordCase{"UnknownRoomPart", "0/room/0/floor/0", 0, {"error,Room line 136"}, 4, 1},
                      BadRecordCase{"UnknownWallPart", "0/wall/0/door/0", 0, {"error,Wall line 491"}, 4, 1}),
    [](const ::testing::TestParamInfo<BadRecordCase>& info) { return info.param.name; });

TEST(HouseDescription, DestroyingAHouseRemovesItsEngineObjects)
{
    FakeMeshBackend engine;
    MessageRecorder messages;
    PlanModel plan = givenTwoRoomPlan();
    auto house = givenHouse(plan, &engine);
    EXPECT_TRUE(engine.hasMesh("0/wall/0/wallmesh/0"));
    EXPECT_TRUE(engine.hasMesh("0/room/1/groundmesh/0"));
    EXPECT_TRUE(engine.hasMesh("0/wall/0/edgemesh/1/edgesubmesh/0"));
    // Dropping the only owner destroys the house, which must take every mesh and material out of
    // the engine.
    house.reset();
    EXPECT_TRUE(engine.meshes.empty());
    EXPECT_TRUE(engine.materials.empty());

    // A rebuild meets no leftover material.
    house = givenHouse(plan, &engine);
    // The recorder stays empty, so the second build into the same engine raised no error; front()
    // is read only on failure.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
}
