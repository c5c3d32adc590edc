// Edge boxes emit the faces the side faces leave open, turned out of the
// wall or into the opening; floors and ceilings triangulate the room with its
// holes, face up and down, and carry the reflection and light-map units.
#include "house3d/CEdgeMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CGroundMesh.h"

#include "tests/house3d/FakeMeshBackend.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

using namespace HOUSE3D;

namespace {

// A box from x0 to x1, z from -10 to 10, y from y0 to y1; ring edges 0-1
// and 2-3 on the two side faces.
std::array<Vec3, 8> givenBox(float x0, float x1, float y0, float y1, float halfThickness = 10)
{
    // Corners 0-3 lie at y0 and 4-7 at y1; in each ring the first two sit at z = +t and the last
    // two at z = -t, so 4-7 form the top face.
    const float t = halfThickness;
    return {Vec3(x0, y0, t), Vec3(x1, y0, t), Vec3(x1, y0, -t), Vec3(x0, y0, -t),
            Vec3(x0, y1, t), Vec3(x1, y1, t), Vec3(x1, y1, -t), Vec3(x0, y1, -t)};
}

Vec3 normalOf(const CEdgeMesh& m, int face)
{
    // at() throws on a missing face key, which turns a wrong face count into a test failure.
    return m.getSubMeshes().at(face)->getNormal();
}

} // namespace

TEST(CEdgeMesh, WallBoxOnTheFloorHasNoBottom)
{
    FakeMeshBackend engine;
    // With true the box stands on the floor as part of a wall: it gets a top and the two end faces
    // at x 0 and x 400, each turned out of the wall, and no bottom.
    CEdgeMesh wall(4, 0, givenBox(0, 400, 0, 280), true);
    wall.setBackend(&engine);
    wall.rebuild();
    ASSERT_EQ(wall.getSubMeshes().size(), 3u);
    EXPECT_EQ(wall.getSubMeshes().at(0)->getName(), "0/wall/4/edgemesh/0/edgesubmesh/0");
    EXPECT_EQ(normalOf(wall, 0), Vec3(0, 1, 0));
    EXPECT_EQ(normalOf(wall, 1), Vec3(1, 0, 0));
    EXPECT_EQ(normalOf(wall, 2), Vec3(-1, 0, 0));
    // The top face uses orientation mode 1 and the end faces mode 2.
    EXPECT_EQ(wall.getSubMeshes().at(0)->getOrientationMode(), 1);
    EXPECT_EQ(wall.getSubMeshes().at(1)->getOrientationMode(), 2);
    EXPECT_EQ(engine.meshes.size(), 3u);
    EXPECT_TRUE(engine.materials.at("0/wall/4/edgemesh/0/edgesubmesh/0").cullNone);
}

TEST(CEdgeMesh, OpeningBoxesFaceIntoTheOpening)
{
    FakeMeshBackend engine;
    // With false the box lines an opening: the sill and lintel are 100 wide in x, the jambs 100
    // high, and all are 20 thick in z, so every face has area 100 * 20 = 2000.
    CEdgeMesh window(4, 1, givenBox(200, 300, 100, 200), false);
    window.setBackend(&engine);
    window.rebuild();
    ASSERT_EQ(window.getSubMeshes().size(), 4u);
    EXPECT_EQ(normalOf(window, 0), Vec3(0, 1, 0));  // sill looks up
    EXPECT_EQ(normalOf(window, 1), Vec3(0, -1, 0)); // lintel looks down
    EXPECT_EQ(normalOf(window, 2), Vec3(-1, 0, 0)); // jamb at x 300 looks back in
    EXPECT_EQ(normalOf(window, 3), Vec3(1, 0, 0));
    for (const auto& [k, face] : window.getSubMeshes())
        EXPECT_NEAR(triangleArea(face->geometry()), k < 2 ? 100 * 20 : 100 * 20, 1e-3);
}

TEST(CEdgeMesh, TopFaceKeepsCornerOrderAndRanks)
{
    // No backend and no rebuild are needed: the faces exist after construction, enough to read
    // indices, vertices and regions.
    CEdgeMesh in(0, 1, givenBox(0, 10, 0, 5), false);
    CEdgeMesh out(0, 0, givenBox(0, 10, 0, 5), true);
    // The two index lists give the same two triangles with opposite winding.
    EXPECT_EQ(in.getSubMeshes().at(0)->getIndices(), (std::vector<std::uint32_t>{0, 3, 2, 2, 1, 0}));
    EXPECT_EQ(out.getSubMeshes().at(0)->getIndices(), (std::vector<std::uint32_t>{0, 2, 3, 2, 0, 1}));
    const auto box = givenBox(0, 10, 0, 5);
    EXPECT_EQ(in.getSubMeshes().at(0)->getVertices(), (std::vector<Vec3>{box[4], box[5], box[6], box[7]}));
    // Region 0 is the face's box.
    const CornerBox& r = out.getSubMeshes().at(0)->getRegions().at(0);
    // Region 0 runs from the face's smallest to its largest corner: x 0 to 10, z -10 to 10, both
    // at the top height 5.
    EXPECT_EQ(r.first, Vec3(0, 5, -10));
    EXPECT_EQ(r.second, Vec3(10, 5, 10));
}

TEST(CEdgeSubMesh, PointTestIsStrictInsideRegionZero)
{
    CEdgeMesh wall(0, 0, givenBox(0, 400, 0, 280), true);
    wall.rebuild();
    CEdgeSubMesh& top = *wall.getSubMeshes().at(0);
    // (100, 280, 0) lies strictly inside region 0 and (500, 280, 0) lies beyond x 400; the call
    // returns true and the list shrinks to one point, while (0, 280, 0) on the border does not
    // count and an empty list gives false.
    std::vector<Vec3> inside{{100, 280, 0}, {500, 280, 0}};
    std::vector<Vec3> border{{0, 280, 0}};
    std::vector<Vec3> none;
    EXPECT_TRUE(top.containsPoints(inside));
    EXPECT_EQ(inside.size(), 1u);
    EXPECT_FALSE(top.containsPoints(border));
    EXPECT_FALSE(top.containsPoints(none));
}

TEST(CEdgeSubMesh, LightMapAddsThenRetargetsUnitOne)
{
    FakeMeshBackend engine;
    CEdgeMesh wall(0, 0, givenBox(0, 400, 0, 280), true);
    wall.setBackend(&engine);
    wall.rebuild();
    CEdgeSubMesh& top = *wall.getSubMeshes().at(0);
    // The first call adds unit 1; the second changes that unit's texture to "b.jpg" instead of
    // adding another, so the pass keeps two units.
    top.setLightMap("a");
    top.setLightMap("b");
    const auto& units = engine.pass(top.getName(), 0).units;
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].texture, "b.jpg");
    EXPECT_EQ(units[1].coordSet, 1);
    EXPECT_TRUE(units[1].modulate);
}

TEST(CEdgeMesh, ZeroThicknessBoxBuildsWithoutNaN)
{
    FakeMeshBackend engine;
    // halfThickness 0 flattens the box in z, so the top face has no area; every face must still
    // come out with finite numbers.
    CEdgeMesh flat(0, 0, givenBox(0, 400, 0, 280, 0), true);
    flat.setBackend(&engine);
    flat.rebuild();
    for (const auto& [k, face] : flat.getSubMeshes())
        EXPECT_TRUE(allFinite(face->geometry())) << k;
}

TEST(CEdgeMesh, DestructionRemovesEngineObjects)
{
    FakeMeshBackend engine;
    {
        CEdgeMesh wall(0, 0, givenBox(0, 400, 0, 280), true);
        wall.setBackend(&engine);
        wall.rebuild();
        // A wall box makes one material per face, three in all; leaving the scope must remove
        // every mesh and material.
        EXPECT_EQ(engine.materials.size(), 3u);
    }
    EXPECT_TRUE(engine.meshes.empty());
    EXPECT_TRUE(engine.materials.empty());
}

namespace {

// Room 3: 300 x 200 with a 50 x 40 column.
void givenRoom(CGroundMesh& mesh, double height)
{
    // Points 0-3 are the 300 x 200 outline and 4-7 the column from (100, 80) to (150, 120); each
    // index list repeats its first point to close the loop, list 0 for the outline and list 1 for
    // the hole.
    const std::vector<std::pair<double, double>> pts{{0, 0},    {300, 0},  {300, 200}, {0, 200},
                                                     {100, 80}, {150, 80}, {150, 120}, {100, 120}};
    const Trivex::HoleLists lists{{0, {0, 1, 2, 3, 0}}, {1, {4, 5, 6, 7, 4}}};
    mesh.setOutline(pts, lists, height);
    mesh.createMesh();
}

} // namespace

TEST(CGroundMesh, FloorAndCeilingFaceOppositeWays)
{
    FakeMeshBackend engine;
    CGroundMesh floor(3, true), ceiling(3, false);
    floor.setBackend(&engine);
    ceiling.setBackend(&engine);
    givenRoom(floor, 0);
    givenRoom(ceiling, 280);
    EXPECT_EQ(floor.getName(), "0/room/3/groundmesh/0");
    EXPECT_EQ(ceiling.getName(), "0/room/3/roofmesh/0");
    // The floor's hole list comes back reversed while the ceiling keeps the given order, matching
    // their opposite normals.
    EXPECT_EQ(floor.getIndexLists().at(1), (std::vector<int>{4, 7, 6, 5, 4}));
    EXPECT_EQ(ceiling.getIndexLists().at(1), (std::vector<int>{4, 5, 6, 7, 4}));
    EXPECT_EQ(floor.getNormal(), Vec3(0, 1, 0));
    EXPECT_EQ(ceiling.getNormal(), Vec3(0, -1, 0));
    for (CGroundMesh* m : {&floor, &ceiling}) {
        // 300 * 200 - 50 * 40 = 60000 - 2000 = 58000, so the hole is cut out of both surfaces.
        EXPECT_NEAR(triangleArea(m->geometry()), 300.0 * 200 - 50 * 40, 1e-3);
        EXPECT_EQ(m->getOrientationMode(), 1);
        for (const Vec2& uv : m->geometry().uv1) {
            EXPECT_GE(uv.u, 0);
            EXPECT_LE(uv.v, 1);
        }
    }
    EXPECT_FLOAT_EQ(ceiling.geometry().positions[0].y, 280);
    // The texture size is the outline's extent, 300 by 200.
    EXPECT_FLOAT_EQ(floor.getTextureWidth(), 300);
    EXPECT_FLOAT_EQ(floor.getTextureHeight(), 200);
}

TEST(CGroundMesh, FloorCarriesReflectionThenLightMapUnit)
{
    FakeMeshBackend engine;
    CGroundMesh floor(3, true), ceiling(3, false);
    floor.setBackend(&engine);
    ceiling.setBackend(&engine);
    givenRoom(floor, 0);
    givenRoom(ceiling, 280);
    floor.setLightMap("a");
    floor.setLightMap("b");
    ceiling.setLightMap("c");
    const auto& fu = engine.pass(floor.getName(), 0).units;
    // Floor: base unit, a blank "rendertexture" unit at 1, then "lightmap" at 2, retargeted to
    // "b.jpg" by the second call. The ceiling has no reflection unit, so its light map sits at 1,
    // and unlike the floor it draws both sides.
    ASSERT_EQ(fu.size(), 3u);
    EXPECT_EQ(fu[1].name, "rendertexture");
    EXPECT_TRUE(fu[1].blank);
    EXPECT_EQ(fu[2].name, "lightmap");
    EXPECT_EQ(fu[2].texture, "b.jpg");
    EXPECT_FALSE(engine.pass(floor.getName(), 0).cullNone);
    const auto& cu = engine.pass(ceiling.getName(), 0).units;
    ASSERT_EQ(cu.size(), 2u);
    EXPECT_EQ(cu[1].name, "lightmap");
    EXPECT_TRUE(engine.pass(ceiling.getName(), 0).cullNone);
}

TEST(CGroundMesh, PointTestIsAlwaysFalse)
{
    CGroundMesh floor(3, true);
    givenRoom(floor, 0);
    std::vector<Vec3> pts{{10, 0, 10}, {1000, 0, 0}};
    // Neither point counts, and the list is left untouched, unlike an edge face's test.
    EXPECT_FALSE(floor.containsPoints(pts));
    EXPECT_EQ(pts.size(), 2u);
}

TEST(CGroundMesh, EmptyRoomStaysUnbuiltAndDestructionCleansUp)
{
    FakeMeshBackend engine;
    {
        CGroundMesh empty(5, true);
        empty.setBackend(&engine);
        empty.setOutline({}, {}, 0);
        // An empty outline leaves the mesh unbuilt and hands nothing to the engine, so only the
        // floor's mesh is counted below.
        empty.createMesh();
        EXPECT_FALSE(empty.isBuilt());
        CGroundMesh floor(3, true);
        floor.setBackend(&engine);
        givenRoom(floor, 0);
        EXPECT_EQ(engine.meshes.size(), 1u);
    }
    EXPECT_TRUE(engine.meshes.empty());
    EXPECT_TRUE(engine.materials.empty());
}
