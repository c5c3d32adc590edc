// A wall face with a door and a window: its outline and triangles, its
// normal and texture coordinates from either side, its material and point
// test; background-wall panels cut out of it.
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CWallMesh.h"

#include "tests/house3d/FakeMeshBackend.h"
#include "tests/house3d/HouseFixtures.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace HOUSE3D;


TEST(CWallMesh, BuildsFaceWithDoorNotchAndWindowHole)
{
    FakeMeshBackend engine;
    for (const Vec3& n : {Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
        SCOPED_TRACE(n.z);
        auto face = givenFace(n, true, true, &engine);
        EXPECT_EQ(face->getName(), "0/wall/12/wallmesh/1");
        EXPECT_EQ(face->getOutlinePoints().size(), 12u);
        EXPECT_EQ(face->getHoleLists().at(0).size(), 9u);
        EXPECT_EQ(face->getHoleLists().at(1).size(), 5u);
        EXPECT_EQ(face->getOpeningBoxes().size(), 3u);

        const MeshGeometry& g = face->geometry();
        ASSERT_TRUE(face->isBuilt());
        EXPECT_EQ(g.positions.size(), 12u);
        // The triangles must cover the face less both openings: 400 × 280 = 112000, less the 90 ×
        // 210 = 18900 door and the 100 × 100 = 10000 window, leaves 83100, whichever way the face
        // points.
        EXPECT_NEAR(triangleArea(g), 400.0 * 280 - 90 * 210 - 100 * 100, 1e-3);
        // Either way round, the triangles face where the wall said.
        EXPECT_EQ(face->getNormal(), n);
        // Mode 0 goes with a face lying at constant z, as here; the face running along z in the
        // next test reports mode 2.
        EXPECT_EQ(face->getOrientationMode(), 0);
        // With no texture size set, every u stays within 0..1 over the whole face length; the
        // small tolerance admits float rounding at the ends.
        for (const Vec2& uv : g.uv0) {
            EXPECT_GE(uv.u, -1e-6f);
            EXPECT_LE(uv.u, 1 + 1e-6f);
        }
        // The face's left end as seen from its front is u = 0.
        for (size_t i = 0; i < g.positions.size(); ++i) {
            if (g.positions[i].x == 0) {
                // The x = 0 end is the left end seen from +z but the right end seen from -z, so u
                // there is 0 for the first normal and 1 for the second: the mapping mirrors with
                // the side.
                EXPECT_FLOAT_EQ(g.uv0[i].u, n.z > 0 ? 0.0f : 1.0f);
            }
        }
        // uv1 is a second coordinate set with one entry per vertex, like uv0; the upload test
        // reads it back as texture-coordinate set 1.
        EXPECT_EQ(g.uv1.size(), g.positions.size());
        EXPECT_TRUE(allFinite(g));

        // createMesh hands the geometry to the backend under the face's name; equal indices show
        // the backend got the same triangles the face keeps.
        ASSERT_TRUE(engine.hasMesh(face->getName()));
        EXPECT_EQ(engine.meshes[face->getName()].indices, g.indices);
    }
}

TEST(CWallMesh, FaceAlongZProjectsOntoZY)
{
    FakeMeshBackend engine;
    for (const Vec3& n : {Vec3(1, 0, 0), Vec3(-1, 0, 0)}) {
        SCOPED_TRACE(n.x);
        // Height 250 and a run from z 400 to z 0 at x 50; the window keeps x 50 at both ends and
        // runs from z 300 to z 150, from 90 up to 190.
        CWallMesh face(3, 0, 250, 50, 400, 50, 0); // drawn from z 400 down to z 0
        face.addWindow({50, 300, 50, 150, 90, 190});
        face.setNormal(n);
        face.buildOutline();
        face.triangulate();
        face.createMesh();
        const MeshGeometry& g = face.geometry();
        ASSERT_TRUE(face.isBuilt());
        EXPECT_EQ(face.getOrientationMode(), 2);
        EXPECT_EQ(face.getNormal(), n);
        // 400 × 250 = 100000 less the 150 × 100 = 15000 window leaves 85000.
        EXPECT_NEAR(triangleArea(g), 400.0 * 250 - 150 * 100, 1e-3);
        for (const Vec3& p : g.positions)
            EXPECT_FLOAT_EQ(p.x, 50);
        // Seen from -x, z grows to the right.
        for (size_t i = 0; i < g.positions.size(); ++i) {
            if (g.positions[i].z == 0) {
                EXPECT_FLOAT_EQ(g.uv0[i].u, n.x < 0 ? 0.0f : 1.0f);
            }
        }
        // Height 120 and z 200 lie inside the window's 90..190 height and 150..300 span, so the
        // point is in a hole, not on the solid face.
        std::vector<Vec3> inWindow{{50, 120, 200}};
        EXPECT_FALSE(face.containsPoints(inWindow));
    }
}

TEST(CWallMesh, WallMaterialHasAmbientLightAndTexturePasses)
{
    FakeMeshBackend engine;
    auto face = givenFace({0, 0, 1}, true, true, &engine);
    face->setTextureName("brick.jpg");
    face->setDiffuse(0.5f, 0.5f, 0.5f, 1);
    const std::string name = face->getName();
    // Three passes in order: an ambient pass, a lighting pass repeated for each point light, and a
    // textured pass carrying the wall texture and the diffuse colour set after the mesh was built.
    ASSERT_EQ(engine.passCount(name), 3);
    EXPECT_EQ(engine.pass(name, 0).vertexProgram, "Wall_AmbientOneTexture_Vertex_Program");
    EXPECT_EQ(engine.pass(name, 1).vertexProgram, "Wall_Vertex_Program");
    EXPECT_EQ(engine.pass(name, 1).fragmentProgram, "Wall_Frag_Program");
    EXPECT_TRUE(engine.pass(name, 1).oncePerPointLight);
    EXPECT_EQ(engine.pass(name, 2).vertexProgram, "Wall_Tex_AmbientOneTexture_Vertex_Program");
    EXPECT_EQ(engine.pass(name, 2).units.at(0).texture, "brick.jpg");
    EXPECT_FLOAT_EQ(engine.pass(name, 2).diffuse->r, 0.5f);
    EXPECT_EQ(face->getTextureName(), "brick.jpg");
}

TEST(CWallMesh, SecondLightMapRetargetsTheOneUnit)
{
    FakeMeshBackend engine;
    auto face = givenFace({0, 0, 1}, true, true, &engine);
    // Two calls must not stack units on pass 0: the one unit switches to the new name with ".jpg"
    // appended, reads texture-coordinate set 1 and modulates.
    face->setLightMap("first");
    face->setLightMap("second");
    const auto& units = engine.pass(face->getName(), 0).units;
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].texture, "second.jpg");
    EXPECT_EQ(units[0].coordSet, 1);
    EXPECT_TRUE(units[0].modulate);
    EXPECT_TRUE(face->hasLightMap());
}

TEST(CWallMesh, LightMapWithoutMaterialChangesNothing)
{
    // With no backend the face never gets a material, so setLightMap has nothing to retarget and
    // no light map is recorded.
    auto face = givenFace({0, 0, 1});
    face->setLightMap("lm");
    EXPECT_FALSE(face->hasLightMap());
}

TEST(CWallMesh, TextureSizeSetsRepeatsAndRewritesCoordinates)
{
    FakeMeshBackend engine;
    auto face = givenFace({0, 0, 1}, true, true, &engine);
    // Before any size is set, the texture width equals the face length, 400.
    EXPECT_FLOAT_EQ(face->getTextureWidth(), 400);
    face->setTextureSize(0, 0);
    EXPECT_FLOAT_EQ(face->textureTransform().uRepeat, 1);
    face->setTextureSize(100, 70);
    // 400 / 100 = 4 repeats across and 280 / 70 = 4 up.
    EXPECT_FLOAT_EQ(face->textureTransform().uRepeat, 4);
    EXPECT_FLOAT_EQ(face->textureTransform().vRepeat, 4);
    EXPECT_FLOAT_EQ(face->getTextureWidth(), 100);
    EXPECT_FLOAT_EQ(face->getTextureHeight(), 70);
    // updateTextureCoords rewrites uv0 in the backend's copy, so the largest u there becomes the 4
    // repeats.
    face->updateTextureCoords();
    const auto& uv = engine.meshes[face->getName()].uv0;
    const float maxU = std::max_element(uv.begin(), uv.end(), [](auto a, auto b) { return a.u < b.u; })->u;
    EXPECT_FLOAT_EQ(maxU, 4);
}

TEST(CWallMesh, PointTestFiltersAndSeesTheHoles)
{
    auto face = givenFace({0, 0, 1});
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        bool result;
        size_t left;
    };
    const std::vector<Case> cases{
        {"solid face", {{350, 150, 0}}, true, 1},
        {"only in the window", {{250, 150, 0}}, false, 1},
        {"window and solid", {{250, 150, 0}, {350, 150, 0}}, true, 2},
        {"in the door", {{80, 100, 0}}, false, 1},
        {"outside is removed", {{500, 150, 0}, {350, 150, 0}}, true, 1},
        {"on the border is outside", {{0, 150, 0}}, false, 0},
    };
    // Each Case is copied because containsPoints erases points it finds outside the face, and left
    // counts what remains. A point in a hole stays in the list but does not make the result true;
    // only a point on the solid face does, and a point on the outer border is erased like one
    // outside.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(face->containsPoints(c.points), c.result);
        EXPECT_EQ(c.points.size(), c.left);
    }
}

TEST(CWallMesh, DoorAtTheFaceStartRepeatsThePoint)
{
    FakeMeshBackend engine;
    CWallMesh face(1, 0, 280, 0, 0, 400, 0);
    face.setBackend(&engine);
    face.addDoor({0, 0, 90, 0, 210});
    face.setNormal({0, 0, 1});
    face.buildOutline();
    // The door's left edge falls on the face's first corner, so the outline repeats that point;
    // triangulation still copes, leaving 112000 − 18900 = 93100.
    EXPECT_EQ(face.getOutlinePoints()[0], face.getOutlinePoints()[1]);
    face.triangulate();
    face.createMesh();
    EXPECT_NEAR(triangleArea(face.geometry()), 400.0 * 280 - 90 * 210, 1e-3);
}

TEST(CWallMesh, EmptyOrFlatFaceStaysUnbuilt)
{
    FakeMeshBackend engine;
    // Height 0 gives a face with no area.
    CWallMesh flat(2, 0, 0.0f, 0, 0, 400, 0);
    flat.setBackend(&engine);
    flat.setNormal({0, 0, 1});
    flat.buildOutline();
    flat.triangulate();
    flat.createMesh();
    EXPECT_FALSE(flat.isBuilt());
    EXPECT_FALSE(engine.hasMesh(flat.getName()));
    // An unbuilt face reports the zero vector as its first point.
    EXPECT_EQ(flat.getFirstPoint(), Vec3());
    flat.updateTextureCoords(); // nothing to rewrite, no crash
}

TEST(CWallMesh, DestructionRemovesEngineObjects)
{
    FakeMeshBackend engine;
    // Resetting the owner destroys the face, which must take its mesh and material out of the
    // backend.
    givenFace({0, 0, 1}, true, true, &engine).reset();
    EXPECT_TRUE(engine.meshes.empty());
    EXPECT_TRUE(engine.materials.empty());
}

TEST(CWallMesh, PanelsAreNumberedAfterTheLargestIndex)
{
    FakeMeshBackend engine;
    MessageRecorder log;
    auto face = givenFace({0, 0, 1}, true, true, &engine);
    // Removing 0 from no panels fails; the two adds take keys 0 and 1; removing 0 leaves 1; the
    // next add takes one past the largest key, 2, not the freed 0; removing the absent 7 fails.
    face->removeBackgroundWall(0);
    face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    face->removeBackgroundWall(0);
    face->addBackgroundWall(givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    face->removeBackgroundWall(7);
    std::vector<int> keys;
    for (const auto& [k, p] : face->getPanels())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"error WallMesh line 1323", "error WallMesh line 1318"}));
    // A panel's name extends the face name with its key; key 0's mesh went with its panel.
    EXPECT_TRUE(engine.hasMesh("0/wall/12/wallmesh/1/bgwallmesh/2"));
    EXPECT_FALSE(engine.hasMesh("0/wall/12/wallmesh/1/bgwallmesh/0"));
}

TEST(CBackGroundWallMesh, OrdersItsCorners)
{
    struct Case {
        Vec3 c1, c2;
        int mode;
        Vec3 mn, mx;
    };
    const std::vector<Case> cases{
        {{10, 50, 0}, {0, 0, 0}, 0, {0, 0, 0}, {10, 50, 0}},
        {{0, 50, 0}, {10, 0, 0}, 0, {0, 0, 0}, {10, 50, 0}},
        {{5, 0, 30}, {5, 40, 10}, 2, {5, 0, 10}, {5, 40, 30}},
    };
    for (const Case& c : cases) {
        // The panel takes its corners in any order and keeps the per-axis minimum and maximum: (0,
        // 50, 0) and (10, 0, 0) give min (0, 0, 0) and max (10, 50, 0). Corners sharing z give
        // mode 0, corners sharing x mode 2.
        CBackGroundWallMesh p(0, 0, 0, {}, c.c1.x, c.c1.y, c.c1.z, c.c2.x, c.c2.y, c.c2.z);
        EXPECT_EQ(p.getOrientationMode(), c.mode);
        EXPECT_EQ(p.getMinCorner(), c.mn);
        EXPECT_EQ(p.getMaxCorner(), c.mx);
    }
}

TEST(CBackGroundWallMesh, BuildsWithBlackWallAndDepthBias)
{
    FakeMeshBackend engine;
    // Wall 12, face 1, panel 3, with the corners given max first; all three numbers appear in the
    // name.
    CBackGroundWallMesh p(12, 1, 3, givenPanelOutline(), 150, 120, 0, 50, 20, 0);
    p.setBackend(&engine);
    p.createMesh();
    ASSERT_TRUE(p.isBuilt());
    EXPECT_EQ(p.getName(), "0/wall/12/wallmesh/1/bgwallmesh/3");
    EXPECT_EQ(p.geometry().positions.size(), 4u);
    EXPECT_NEAR(triangleArea(p.geometry()), 100.0 * 100, 1e-3);
    EXPECT_EQ(p.getNormal(), Vec3(0, 0, 1));
    EXPECT_EQ(p.getTextureName(), "");
    const MaterialDef& m = engine.materials.at(p.getName());
    EXPECT_EQ(m.passes.at(2).units.at(0).texture, "BlackWall.JPG");
    // Panel 3 gets constant bias 0.05 and slope bias 0.8 on every pass, while panel 0 below gets
    // 0.02 and 0.5 on its first pass.
    for (const PassDef& pass : m.passes) {
        EXPECT_FLOAT_EQ(pass.constantBias, 0.05f);
        EXPECT_FLOAT_EQ(pass.slopeScaleBias, 0.8f);
    }
    CBackGroundWallMesh first(12, 1, 0, givenPanelOutline(), 150, 120, 0, 50, 20, 0);
    first.setBackend(&engine);
    first.createMesh();
    EXPECT_FLOAT_EQ(engine.materials.at(first.getName()).passes[0].constantBias, 0.02f);
    EXPECT_FLOAT_EQ(engine.materials.at(first.getName()).passes[0].slopeScaleBias, 0.5f);
}

TEST(CBackGroundWallMesh, PointTestLooksAtTheFirstPointOnly)
{
    CBackGroundWallMesh p(0, 0, 0, givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    std::vector<Vec3> inFirst{{100, 50, 0}, {500, 50, 0}};
    std::vector<Vec3> outFirst{{500, 50, 0}, {100, 50, 0}};
    std::vector<Vec3> none;
    // Only the first point decides, so the same two points in the other order give the other
    // answer; an empty list gives false, and no point is erased.
    EXPECT_TRUE(p.containsPoints(inFirst));
    EXPECT_FALSE(p.containsPoints(outFirst));
    EXPECT_FALSE(p.containsPoints(none));
    EXPECT_EQ(inFirst.size(), 2u);
}

TEST(CBackGroundWallMesh, LightMapOnlyRetargetsAnExistingName)
{
    FakeMeshBackend engine;
    CBackGroundWallMesh p(0, 0, 0, givenPanelOutline(), 50, 20, 0, 150, 120, 0);
    p.setBackend(&engine);
    p.createMesh();
    // The panel's pass 2 keeps its single unit, and no light map is recorded.
    p.setLightMap("lm");
    EXPECT_FALSE(p.hasLightMap());
    EXPECT_EQ(engine.pass(p.getName(), 2).units.size(), 1u);
}
