// Rebuilt meshes, hostile meshes, fill-mode sizes and the materials hooked
// after a bake.
#include "bake/EntParam.h"
#include "bake/LightSource.h"
#include "bake/Lumivane.h"
#include "bake/SubSurface.h"
#include "bake/Surface.h"
#include "bake/sample/SampleMeshes.h"

#include "tests/bake/BakeTestEnvironment.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

using Ogre::Vector3;

namespace {

// A one-submesh mesh from raw parts: positions (3 floats, or 2 when `flatPositions`),
// `sets` texture sets of 2 floats, 16-bit indices as given.
Ogre::MeshPtr rawMesh(const std::string& name, const std::vector<Vector3>& positions,
                      const std::vector<std::uint16_t>& indices, int sets, bool flatPositions = false,
                      Ogre::RenderOperation::OperationType op = Ogre::RenderOperation::OT_TRIANGLE_LIST)
{
    // Each caller passes a mesh name that has not been used before in the run.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->operationType = op;
    sub->vertexData = new Ogre::VertexData();
    auto* decl = sub->vertexData->vertexDeclaration;
    // All elements are interleaved in buffer 0: position at offset 0, then each texture set 8
    // bytes further on. For example, 3D positions with two sets give offsets 0, 12 and 20 and a
    // 28-byte vertex.
    size_t offset = 0;
    decl->addElement(0, 0, flatPositions ? Ogre::VET_FLOAT2 : Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    offset += flatPositions ? 8 : 12;
    for (int s = 0; s < sets; ++s, offset += 8)
        decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, static_cast<unsigned short>(s));
    std::vector<float> data;
    for (const Vector3& p : positions) {
        data.push_back(p.x);
        data.push_back(p.y);
        if (!flatPositions)
            data.push_back(p.z);
        // Every set gets x / 10 and z / 10, which maps the 10-unit kQuad onto [0, 1].
        for (int s = 0; s < sets; ++s) {
            data.push_back(p.x / 10);
            data.push_back(p.z / 10);
        }
    }
    auto& hbm = Ogre::HardwareBufferManager::getSingleton();
    sub->vertexData->vertexCount = positions.size();
    // After the loop, offset equals the vertex size, which is used as the buffer's stride.
    auto vb = hbm.createVertexBuffer(offset, positions.size(), Ogre::HardwareBuffer::HBU_STATIC, true);
    // data holds floats of 4 bytes each.
    vb->writeData(0, data.size() * 4, data.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vb);
    auto ib = hbm.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC, true);
    // 2 bytes per 16-bit index. Indices past the vertex count are written as given.
    ib->writeData(0, indices.size() * 2, indices.data(), true);
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexCount = indices.size();
    sub->setMaterialName("sample/box");
    // The bounds are fixed at plus or minus 10 whatever the positions are.
    mesh->_setBounds(Ogre::AxisAlignedBox(-10, -10, -10, 10, 10, 10));
    mesh->load();
    return mesh;
}

// A 10 x 10 square on y = 0, wound as two triangles by the indices {0, 1, 2, 0, 2, 3}.
const std::vector<Vector3> kQuad = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};

bake::EntParam record(Ogre::Entity* e, const std::string& name, const std::string& lightMap = "lm")
{
    bake::EntParam r;
    r.entity = e;
    r.name = name;
    for (unsigned i = 0; i < e->getNumSubEntities(); ++i)
        r.subMeshes.push_back({static_cast<int>(i), "", "bake-" + e->getName() + "-" + std::to_string(i) + "-sample/box",
                               lightMap + std::to_string(i)});
    return r;
}

// Each Baker gets fresh mesh and map folders, so no files from other bakes are in them.
struct Baker {
    std::string meshes = bake_test::freshFolder("mesh");
    std::string maps = bake_test::freshFolder("maps");
    bake::Lumivane baker{Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1), 15.0f, meshes, maps};
};

} // namespace

TEST(BakeMeshes, CubeSplitsIntoTwentyFourVerticesAndGetsSetOne)
{
    // Called only to bring up the engine and scene before any mesh is made.
    bake_test::sample();
    const float h = 20;
    bake::makeBlockMesh("test_cube.mesh", {{{-h, -h, -h}, {h, h, h}}}, "sample/box");
    Baker b;
    b.baker.importBakeEnt({record(bake_test::entityOf("test_cube.mesh"), "test_cube_bake.mesh")});
    ASSERT_EQ(b.baker.getSurfaces().size(), 1u);
    const bake::SubSurface* sub = b.baker.getSurfaces()[0]->submeshes[0];
    EXPECT_EQ(sub->charts.size(), 6u);
    // Set 1 here, against set 0 for the untextured quad in the next test.
    EXPECT_EQ(sub->lightMapSet, 1u);
    EXPECT_TRUE(boost::filesystem::exists(b.meshes + "test_cube_bake.mesh"));
    Ogre::MeshPtr rebuilt = Ogre::MeshManager::getSingleton().getByName("test_cube_bake.mesh");
    ASSERT_TRUE(rebuilt);
    Ogre::SubMesh* sm = rebuilt->getSubMesh(0);
    // 24 vertices = 6 faces x 4 corners, so corners shared by faces are split. 36 indices = 12
    // triangles x 3.
    EXPECT_EQ(sm->vertexData->vertexCount, 24u);
    EXPECT_EQ(sm->indexData->indexCount, 36u);
    EXPECT_NE(sm->vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 1), nullptr);
    EXPECT_EQ(sm->getMaterialName(), "sample/box");
}

TEST(BakeMeshes, QuadKeepsItsVerticesAndUntexturedMeshesGetSetZero)
{
    bake_test::sample();
    rawMesh("test_quad0.mesh", kQuad, {0, 1, 2, 0, 2, 3}, 0);
    Baker b;
    b.baker.importBakeEnt({record(bake_test::entityOf("test_quad0.mesh"), "test_quad0_bake.mesh")});
    const bake::SubSurface* sub = b.baker.getSurfaces()[0]->submeshes[0];
    EXPECT_EQ(sub->charts.size(), 1u);
    EXPECT_EQ(sub->lightMapSet, 0u);
    Ogre::SubMesh* sm = Ogre::MeshManager::getSingleton().getByName("test_quad0_bake.mesh")->getSubMesh(0);
    EXPECT_EQ(sm->vertexData->vertexCount, 4u);
}

TEST(BakeMeshes, HostileMeshesAreLeftOutWithoutHarm)
{
    bake_test::sample();
    // Seven indices: the triangle 0, 2, 99 names a vertex that does not exist, and the trailing 7
    // forms no whole triangle.
    rawMesh("test_badidx.mesh", kQuad, {0, 1, 2, 0, 2, 99, 7}, 1);
    rawMesh("test_flatpos.mesh", kQuad, {0, 1, 2}, 1, true);
    rawMesh("test_eightsets.mesh", kQuad, {0, 1, 2}, 8);
    rawMesh("test_lines.mesh", kQuad, {0, 1, 1, 2}, 1, false, Ogre::RenderOperation::OT_LINE_LIST);
    rawMesh("test_quad1.mesh", kQuad, {0, 1, 2, 0, 2, 3}, 1);
    Baker b;
    std::vector<bake::EntParam> records = {
        record(bake_test::entityOf("test_badidx.mesh"), "test_badidx_bake.mesh"),
        record(bake_test::entityOf("test_flatpos.mesh"), "test_flatpos_bake.mesh"),
        record(bake_test::entityOf("test_eightsets.mesh"), "test_eightsets_bake.mesh"),
        record(bake_test::entityOf("test_lines.mesh"), "test_lines_bake.mesh"),
        record(bake_test::entityOf("test_quad1.mesh"), "../escape_bake.mesh"),
    };
    // A record with no entity at all.
    bake::EntParam noEntity;
    noEntity.name = "ghost";
    records.push_back(noEntity);
    // Fill mode over a mesh whose highest set is 2 floats and whose indices run past the vertices.
    bake::EntParam filled = record(bake_test::entityOf("test_badidx.mesh"), "test_badidx.mesh");
    filled.keepMesh = 1;
    records.push_back(filled);
    b.baker.importBakeEnt(records);

    // Seven records with two dropped leave, in order: bad indices, flat positions, lines, the
    // escaping name, and fill mode.
    const auto& surfaces = b.baker.getSurfaces();
    ASSERT_EQ(surfaces.size(), 5u) << "eight sets and no entity are left out";
    EXPECT_EQ(surfaces[0]->submeshes[0]->triangles.size(), 1u) << "the triangle naming vertex 99 is dropped";
    EXPECT_TRUE(surfaces[1]->submeshes[0]->triangles.empty()) << "2-float positions";
    EXPECT_TRUE(surfaces[2]->submeshes[0]->triangles.empty()) << "a line list";
    Ogre::SubMesh* lines = Ogre::MeshManager::getSingleton().getByName("test_lines_bake.mesh")->getSubMesh(0);
    EXPECT_EQ(lines->operationType, Ogre::RenderOperation::OT_LINE_LIST);
    EXPECT_EQ(lines->vertexData->vertexCount, 4u);
    EXPECT_EQ(lines->indexData->indexCount, 4u);
    EXPECT_FALSE(boost::filesystem::exists(b.meshes + "../escape_bake.mesh"));
    // Index 4 is the fill-mode record over the bad-index mesh, which again keeps one triangle.
    EXPECT_EQ(surfaces[4]->submeshes[0]->triangles.size(), 1u);
    EXPECT_EQ(surfaces[4]->submeshes[0]->width, 32u) << "the flat box grown to 12.5 x 2.5 x 12.5 asks 2^5";
}

TEST(BakeMeshes, FillModeSizeFollowsTheDiagonalUpTo1024)
{
    bake_test::sample();
    // A slanted triangle filling a cube of this edge: the box diagonal is edge x sqrt(3).
    struct Case {
        float diagonal;
        unsigned size;
    } cases[] = {{300, 512}, {0.2f, 0}, {17320, 1024}};
    int n = 0;
    // Expected sizes: a diagonal of 300 gives 512, a diagonal of 0.2 gives 0, and 17320 is capped
    // at 1024.
    for (const Case& c : cases) {
        const std::string name = "test_ground" + std::to_string(n++) + ".mesh";
        // A side of diagonal / sqrt(3) gives the triangle's bounding cube exactly that diagonal;
        // for example, 300 gives a side of about 173.2.
        const float a = c.diagonal / std::sqrt(3.0f);
        rawMesh(name, {{0, 0, 0}, {a, a, 0}, {0, a, a}}, {0, 1, 2}, 2);
        Baker b;
        bake::EntParam r = record(bake_test::entityOf(name), name);
        r.keepMesh = 1;
        b.baker.importBakeEnt({r});
        EXPECT_EQ(b.baker.getSurfaces()[0]->submeshes[0]->width, c.size) << c.diagonal;
    }
    // A flat floor's box grows by 1 up and 1.5 down before its size is taken.
    rawMesh("test_flatfloor.mesh", {{0, 0, 0}, {0, 0, 8}, {8, 0, 8}}, {0, 1, 2}, 2);
    Baker b;
    bake::EntParam r = record(bake_test::entityOf("test_flatfloor.mesh"), "test_flatfloor.mesh");
    r.keepMesh = 1;
    b.baker.importBakeEnt({r});
    const bake::SubSurface* sub = b.baker.getSurfaces()[0]->submeshes[0];
    EXPECT_FLOAT_EQ(sub->getAABB().getMinimum().y, -1.5f);
    EXPECT_FLOAT_EQ(sub->getAABB().getMaximum().y, 1.0f);
    // The corner at x = 8 ending at 9 shows the box also grows by 1 along x, not just in y.
    EXPECT_FLOAT_EQ(sub->getAABB().getMaximum().x, 9.0f);
}

namespace {

// Bakes one entity lit from above into the baker's folders.
void bakeUnderALight(bake::Lumivane& baker, const std::vector<bake::EntParam>& records)
{
    baker.setRayKernel(bake_test::kernel());
    // Clearing first lets repeated calls start from an empty baker.
    baker.clearModelsAndLights();
    baker.importBakeEnt(records);
    baker.createLightSource("lamp", 1, Vector3(0, 100, 0), Vector3::NEGATIVE_UNIT_Z, Ogre::ColourValue::White, 2000,
                            Ogre::Degree(180), 4, 1000);
    std::map<std::string, std::string> params = {{"Width", "16"}, {"MaxD", "20"}, {"CircleDiv", "3"},
                                                  {"ArcDiv", "3"}, {"IGK", "4"}, {"AOK", "0.1"}, {"CorrSize", "3"}};
    baker.process(&params, false);
}

int unitCount(const std::string& material)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material);
    // Returns -1 when no material has that name, so a missing clone can be told apart from one
    // with no units.
    return m ? m->getTechnique(0)->getPass(0)->getNumTextureUnitStates() : -1;
}

} // namespace

TEST(BakeMaterials, ReBakesSpareTheSourceMaterial)
{
    bake_test::sample();
    bake::makeBlockMesh("test_mat.mesh", {{{-20, 0, -20}, {20, 40, 20}}}, "sample/box");
    Ogre::Entity* e = bake_test::entityOf("test_mat.mesh");
    Baker b;
    const bake::EntParam r = record(e, "test_mat_bake.mesh", "matmap");
    // The record fixes the clone's name before baking, so it can be looked up afterwards.
    const std::string clone = r.subMeshes[0].newMaterialName;
    bakeUnderALight(b.baker, {r});
    EXPECT_TRUE(boost::filesystem::exists(b.maps + "matmap0.jpg"));
    b.baker.createNewMaterial();
    ASSERT_EQ(unitCount(clone), 1);
    Ogre::TextureUnitState* unit = Ogre::MaterialManager::getSingleton().getByName(clone)->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    EXPECT_EQ(unit->getTextureName(), "matmap0.jpg");
    // Coordinate set 1 matches the light-map set that the block mesh gets.
    EXPECT_EQ(unit->getTextureCoordSet(), 1u);
    EXPECT_EQ(unit->getColourBlendMode().operation, Ogre::LBX_MODULATE);
    // The source material gains no texture unit; only its clone does.
    EXPECT_EQ(unitCount("sample/box"), 0);

    // The same record again: the existing clone is retargeted, not cloned twice.
    bakeUnderALight(b.baker, {r});
    b.baker.createNewMaterial();
    // Still one unit after the second bake, so the unit was retargeted rather than added.
    EXPECT_EQ(unitCount(clone), 1);

    // Baked again from its baked mesh (own map): its bake material points at the file written.
    Ogre::Entity* baked = bake_test::entityOf("test_mat_bake.mesh");
    bake::EntParam own = record(baked, "test_mat_bake.mesh", "ownmap");
    // Reuses the first clone's name and sets ownMap, so this bake writes ownmap0.jpg and points
    // the existing clone at it.
    own.subMeshes[0].newMaterialName = clone;
    own.ownMap = 1;
    bakeUnderALight(b.baker, {own});
    EXPECT_TRUE(boost::filesystem::exists(b.maps + "ownmap0.jpg"));
    b.baker.createNewMaterial();
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName(clone)->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(),
              "ownmap0.jpg");
    EXPECT_EQ(unitCount("sample/box"), 0) << "the shared source material is never touched";
}

TEST(BakeMaterials, AnEntityGoneDuringTheBakeIsNeverReadAgain)
{
    // The model is deleted after its import, its mesh unloaded with it: the
    // bake, the forgetting, the materials and the retuning read nothing of it
    // (a sanitizer build shows any read of the freed submesh).
    bake_test::sample();
    bake::makeBlockMesh("test_gone.mesh", {{{-20, 0, -20}, {20, 40, 20}}}, "sample/box");
    bake::makeBlockMesh("test_stays.mesh", {{{40, 0, -20}, {80, 40, 20}}}, "sample/box");
    Ogre::Entity* gone = bake_test::entityOf("test_gone.mesh");
    Ogre::Entity* stays = bake_test::entityOf("test_stays.mesh");
    Baker b;
    const bake::EntParam goneRecord = record(gone, "test_gone_bake.mesh", "gonemap");
    const bake::EntParam staysRecord = record(stays, "test_stays_bake.mesh", "staysmap");
    b.baker.setRayKernel(bake_test::kernel());
    b.baker.importBakeEnt({goneRecord, staysRecord});
    b.baker.createLightSource("lamp", 1, Vector3(0, 100, 0), Vector3::NEGATIVE_UNIT_Z, Ogre::ColourValue::White, 2000,
                              Ogre::Degree(180), 4, 1000);

    // The entity and its mesh are destroyed after the import but before process, so nothing the
    // baker reads afterwards may point into them.
    Ogre::SceneManager* scene = gone->_getManager();
    scene->destroyEntity(gone);
    // The weak_ptr confirms the last reference is gone; if the mesh lived on, a read of its
    // submeshes would go unseen.
    std::weak_ptr<Ogre::Mesh> goneMesh = Ogre::MeshManager::getSingleton().getByName("test_gone.mesh", "General");
    Ogre::MeshManager::getSingleton().remove("test_gone.mesh", "General");
    ASSERT_FALSE(Ogre::MeshManager::getSingleton().getByName("test_gone.mesh", "General"));
    ASSERT_TRUE(goneMesh.expired()) << "the mesh lives on: its submeshes would not show a read";

    std::map<std::string, std::string> params = {{"Width", "16"}, {"MaxD", "20"}, {"CircleDiv", "3"},
                                                  {"ArcDiv", "3"}, {"IGK", "4"}, {"AOK", "0.1"}, {"CorrSize", "3"}};
    // Passing true and then calling join() finishes the bake before forgetEntity runs.
    b.baker.process(&params, true);
    b.baker.join();
    b.baker.forgetEntity(gone);
    for (const bake::Surface* s : b.baker.getSurfaces())
        for (const bake::SubSurface* sub : s->submeshes)
            EXPECT_EQ(sub->source == nullptr, sub->record->name == "test_gone_bake.mesh") << sub->record->name;
    b.baker.createNewMaterial();
    b.baker.updateLightMap(2, 0.5f);
    b.baker.rewriteLightMap();
    EXPECT_EQ(unitCount(goneRecord.subMeshes[0].newMaterialName), -1) << "no material for the model that went";
    EXPECT_EQ(unitCount(staysRecord.subMeshes[0].newMaterialName), 1);
}
