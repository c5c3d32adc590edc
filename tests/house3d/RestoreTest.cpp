// Surfaces saved into the house description come back the same: names,
// triangles, light-map coordinates, texture settings, panels. Malformed
// records leave the surface unbuilt with a message and are never read out
// of range; baked surfaces get their light-map unit back.
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CGroundMesh.h"
#include "house3d/CWallMesh.h"
#include "platform/tessel/HouseSceneInfo.h"

#include "tests/house3d/FakeMeshBackend.h"
#include "tests/house3d/HouseFixtures.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

using namespace HOUSE3D;


// The face and its engine live only inside this scope. The restore below starts from the saved
// records alone.
TEST(HouseRestore, WallFaceAndPanelsComeBackFromTheirRecords)
{
    Tessel::HouseSceneInfo info;
    std::vector<Vec3> savedVertices;
    {
        FakeMeshBackend engine;
        auto face = givenFace({0, 0, 1}, false, true, &engine);
        face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
        face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
        face->setTextureName("brick.jpg");
        face->setTextureSize(100, 70);
        face->setTextureRotation(30);
        face->saveToDesc(info, info.addSubMeshData());
        savedVertices = face->getVertices();
    }
    // One record for the face and one per panel. The panels are named by index under the face's
    // name.
    ASSERT_EQ(info.subMeshes.size(), 3u);
    EXPECT_EQ(info.subMeshes[1].name, "0/wall/12/wallmesh/1/bgwallmesh/0");
    EXPECT_EQ(info.subMeshes[2].name, "0/wall/12/wallmesh/1/bgwallmesh/1");
    EXPECT_EQ(info.subMeshes[0].flag, 1);
    EXPECT_EQ(info.subMeshes[1].textureName, "");

    FakeMeshBackend engine;
    CWallMesh face;
    face.setBackend(&engine);
    // Records are loaded in saved order, the face first and then its panels, into a default-built
    // face.
    for (const auto& record : info.subMeshes)
        face.loadFromDesc(record);
    ASSERT_TRUE(face.isBuilt());
    EXPECT_EQ(face.getName(), "0/wall/12/wallmesh/1");
    EXPECT_EQ(face.getVertices(), savedVertices);
    EXPECT_EQ(face.getTextureName(), "brick.jpg");
    EXPECT_FLOAT_EQ(face.getTextureRotation(), 30);
    EXPECT_EQ(face.getPanels().size(), 2u);
    EXPECT_TRUE(face.getPanels().at(1)->isBuilt());
    EXPECT_EQ(face.getPanels().at(1)->getMinCorner(), Vec3(50, 20, 0));
    // (250, 150) lies inside the window at x 200..300, between sill 100 and top 200, so it is not
    // on the restored face.
    std::vector<Vec3> inWindow{{250, 150, 0}};
    EXPECT_FALSE(face.containsPoints(inWindow));

    // A new panel is named after the face the name describes.
    face.addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    EXPECT_TRUE(engine.hasMesh("0/wall/12/wallmesh/1/bgwallmesh/2"));

    // Saving the restored face gives the same record.
    Tessel::HouseSceneInfo again;
    face.saveToDesc(again, again.addSubMeshData());
    // Only the face record is compared, since the panels are restored separately.
    EXPECT_EQ(again.subMeshes[0], info.subMeshes[0]);
}

TEST(HouseRestore, EdgeFacesAndGroundComeBack)
{
    Tessel::HouseSceneInfo info;
    {
        // Four corners at y = 100 and four at y = 200 make the box. It exports four sub-mesh
        // records (0..3), and the floor adds record 4.
        CEdgeMesh box(3, 1, {Vec3(0, 100, 10), Vec3(50, 100, 10), Vec3(50, 100, -10), Vec3(0, 100, -10),
                             Vec3(0, 200, 10), Vec3(50, 200, 10), Vec3(50, 200, -10), Vec3(0, 200, -10)},
                      false);
        box.rebuild();
        box.exportSubMeshes(info);
        CGroundMesh floor(3, true);
        // A 300 × 200 floor whose single closed loop repeats index 0 at the end.
        floor.setOutline({{0, 0}, {300, 0}, {300, 200}, {0, 200}}, {{0, {0, 1, 2, 3, 0}}}, 0);
        floor.createMesh();
        floor.exportMeshData(info.addSubMeshData());
    }
    ASSERT_EQ(info.subMeshes.size(), 5u);
    FakeMeshBackend engine;
    MessageRecorder log;
    CEdgeMesh box;
    box.setBackend(&engine);
    for (size_t i = 0; i < 4; ++i)
        box.loadSubMeshes(info.subMeshes[i]);
    EXPECT_EQ(box.getName(), "0/wall/3/edgemesh/1");
    EXPECT_EQ(box.getSubMeshes().size(), 4u);
    // Loading record 2 a second time yields exactly one error message and no new sub-mesh; the
    // count stays at 4.
    box.loadSubMeshes(info.subMeshes[2]);
    EXPECT_EQ(log.messages, std::vector<std::string>{"error,EdgeMesh line 161"});
    EXPECT_EQ(box.getSubMeshes().at(1)->getNormal(), Vec3(0, -1, 0));

    CGroundMesh floor;
    floor.setBackend(&engine);
    floor.loadMeshData(info.subMeshes[4]);
    EXPECT_TRUE(floor.isBuilt());
    EXPECT_EQ(floor.getName(), "0/room/3/groundmesh/0");
    // One light-map coordinate per outline vertex.
    EXPECT_EQ(floor.geometry().uv1.size(), 4u);
    // Four edge sub-meshes plus the floor reach the engine.
    EXPECT_EQ(engine.meshes.size(), 5u);
}

TEST(HouseRestore, MalformedRecordsStayUnbuilt)
{
    FakeMeshBackend engine;
    Tessel::HouseSceneInfo info;
    {
        auto face = givenFace({0, 0, 1}, false, true, &engine);
        face->saveToDesc(info, info.addSubMeshData());
    }
    // Each copy breaks one field of a valid face record: empty corner maps, corner maps of
    // different sizes, or an index (99) past the vertices.
    Tessel::SubMeshData noBoxes = info.subMeshes[0];
    noBoxes.firstCorners.clear();
    noBoxes.secondCorners.clear();
    Tessel::SubMeshData uneven = info.subMeshes[0];
    uneven.secondCorners.erase(1);
    Tessel::SubMeshData badIndices = info.subMeshes[0];
    badIndices.indices = {0, 1, 99};

    struct Case {
        const char* name;
        Tessel::SubMeshData record;
        std::string message;
    };
    const std::vector<Case> cases{
        {"empty box maps", noBoxes, "error, WallMesh line 697"},
        {"box maps of different size", uneven, "error, WallMesh line 697"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder log;
        CWallMesh face;
        face.setBackend(&engine);
        // A broken record must leave the face unbuilt, send nothing to the engine and report once.
        // containsPoints then answers false.
        face.loadFromDesc(c.record);
        EXPECT_FALSE(face.isBuilt());
        EXPECT_FALSE(engine.hasMesh(face.getName()));
        EXPECT_EQ(log.messages, std::vector<std::string>{c.message});
        std::vector<Vec3> pts{{100, 100, 0}};
        EXPECT_FALSE(face.containsPoints(pts));
    }
    {
        SCOPED_TRACE("indices past the vertices");
        CWallMesh face;
        face.setBackend(&engine);
        face.loadFromDesc(badIndices);
        EXPECT_FALSE(face.isBuilt());
    }
    {
        SCOPED_TRACE("panel without corners");
        MessageRecorder log;
        // A panel record with triangles but no corner maps.
        Tessel::SubMeshData panel;
        panel.name = "0/wall/12/wallmesh/1/bgwallmesh/0";
        panel.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        panel.indices = {0, 1, 2};
        CBackGroundWallMesh p;
        p.setBackend(&engine);
        p.loadFromDesc(panel);
        EXPECT_FALSE(p.isBuilt());
        EXPECT_EQ(log.messages, std::vector<std::string>{"error, BackGroundWallMesh line 426"});
    }
    {
        SCOPED_TRACE("edge face without regions");
        MessageRecorder log;
        // An edge sub-mesh record with no regions still creates sub-mesh 0, but that sub-mesh
        // stays unbuilt and contains no point.
        Tessel::SubMeshData edge;
        edge.name = "0/wall/3/edgemesh/0/edgesubmesh/0";
        edge.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        edge.indices = {0, 1, 2};
        CEdgeMesh box;
        box.setBackend(&engine);
        box.loadSubMeshes(edge);
        EXPECT_FALSE(box.getSubMeshes().at(0)->isBuilt());
        std::vector<Vec3> pts{{0.2f, 0.2f, 0}};
        EXPECT_FALSE(box.getSubMeshes().at(0)->containsPoints(pts));
        EXPECT_EQ(log.messages, std::vector<std::string>{"error, CEdgeSubMesh line 461"});
    }
}

TEST(HouseRestore, ShortLightMapListIsPaddedAndBakedUnitsReturn)
{
    FakeMeshBackend engine;
    Tessel::HouseSceneInfo info;
    {
        auto face = givenFace({0, 0, 1}, false, true, &engine);
        face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
        face->saveToDesc(info, info.addSubMeshData());
    }
    for (size_t i = 0; i < info.subMeshes.size(); ++i) {
        Tessel::SubMeshData& r = info.subMeshes[i];
        r.lightMapName = r.lightMapName2 = "baked_" + std::to_string(i) + ".jpg";
        // Every record gets a one-entry light-map list and its own baked texture name.
        r.lightMapCoords = {Tessel::Point2{0.25f, 0.75f}};
    }
    CWallMesh face;
    face.setBackend(&engine);
    face.loadFromDesc(info.subMeshes[0]);
    face.loadFromDesc(info.subMeshes[1]);
    ASSERT_TRUE(face.isBuilt());
    const MeshGeometry& g = face.geometry();
    // The restored face pads uv1 to one entry per position, keeping the given coordinate first.
    ASSERT_EQ(g.uv1.size(), g.positions.size());
    EXPECT_EQ(g.uv1[0], (Vec2{0.25f, 0.75f}));
    EXPECT_TRUE(allFinite(g));

    // The face gets one baked unit in pass 0 on coordinate set 1. The panel gets its baked texture
    // as the second, modulating unit in pass 2.
    const auto& faceUnits = engine.pass(face.getName(), 0).units;
    ASSERT_EQ(faceUnits.size(), 1u);
    EXPECT_EQ(faceUnits[0].texture, "baked_0.jpg");
    EXPECT_EQ(faceUnits[0].coordSet, 1);
    const std::string panelName = face.getPanels().at(0)->getName();
    const auto& panelUnits = engine.pass(panelName, 2).units;
    ASSERT_EQ(panelUnits.size(), 2u);
    EXPECT_EQ(panelUnits[1].texture, "baked_1.jpg");
    EXPECT_TRUE(panelUnits[1].modulate);
    // Later bakes retarget the restored units.
    face.getPanels().at(0)->setLightMap("next");
    EXPECT_EQ(engine.pass(panelName, 2).units[1].texture, "next.jpg");
}
