// The OGRE upload, read back headless (Root without a render system, default
// hardware buffers): positions, 32-bit indices, both texture-coordinate
// sets, the material under the surface's name with the wall programs, and
// the rewrite of set 0 on a texture change.
#include "house3d/CEdgeMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CGroundMesh.h"
#include "house3d/CWallMesh.h"
#include "house3d/ogre/OgreMeshBackend.h"

#include "tests/house3d/HouseTestSupport.h"
#include "tests/support/HeadlessOgre.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <gtest/gtest.h>

#include <memory>

using namespace HOUSE3D;

namespace {

// Shares one headless engine; the suite setup registers the materials directory once so the wall
// programs resolve, and teardown drops every material.
class OgreUpload : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(NESTIVA_MEDIA_DIR "/materials",
                                                                       "FileSystem");
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    }
    static void TearDownTestSuite() { Ogre::MaterialManager::getSingleton().removeAll(); }

    // Reads a whole vertex buffer as floats, sized from the buffer: three per vertex for
    // positions, two for a coordinate set.
    static std::vector<float> readFloats(const Ogre::HardwareVertexBufferSharedPtr& b)
    {
        std::vector<float> out(b->getSizeInBytes() / sizeof(float));
        b->readData(0, b->getSizeInBytes(), out.data());
        return out;
    }

    // Each test gets its own backend over the shared engine.
    OgreMeshBackend backend_{HeadlessOgre::engine()};
};

} // namespace

TEST_F(OgreUpload, WallFaceReadsBackWithBothCoordinateSets)
{
    CWallMesh face(7, 0, 280, 0, 0, 400, 0);
    face.setBackend(&backend_);
    face.addWindow({200, 0, 300, 0, 100, 200});
    face.setNormal({0, 0, 1});
    face.buildOutline();
    face.triangulate();
    face.createMesh();
    const MeshGeometry& g = face.geometry();

    // Face 7's name is used for both its mesh and its material.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("0/wall/7/wallmesh/0");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getNumSubMeshes(), 1u);
    Ogre::SubMesh* sub = mesh->getSubMesh(0);
    EXPECT_FALSE(sub->useSharedVertices);
    EXPECT_EQ(sub->getMaterialName(), "0/wall/7/wallmesh/0");
    EXPECT_EQ(sub->vertexData->vertexCount, g.positions.size());

    const Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    // Coordinate set 1 lives in buffer source 3; positions are in source 0 and set 0 in source 2,
    // as read below.
    EXPECT_NE(decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 1), nullptr);
    EXPECT_EQ(decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 1)->getSource(), 3);

    // The baker reads positions and light-map coordinates back: neither
    // buffer is write-only (headless buffers live in memory, so the memory
    // copies a card's buffers keep show only with a render system).
    for (unsigned short source : {0, 3})
        EXPECT_EQ(sub->vertexData->vertexBufferBinding->getBuffer(source)->getUsage() &
                      Ogre::HardwareBuffer::HBU_WRITE_ONLY,
                  0)
            << source;
    const auto pos = readFloats(sub->vertexData->vertexBufferBinding->getBuffer(0));
    // Three floats per position, in vertex order.
    ASSERT_EQ(pos.size(), 3 * g.positions.size());
    for (size_t i = 0; i < g.positions.size(); ++i)
        EXPECT_EQ(Vec3(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]), g.positions[i]);

    const auto uv1 = readFloats(sub->vertexData->vertexBufferBinding->getBuffer(3));
    ASSERT_EQ(uv1.size(), 2 * g.uv1.size());
    EXPECT_EQ(uv1[0], g.uv1[0].u);

    Ogre::HardwareIndexBufferSharedPtr ib = sub->indexData->indexBuffer;
    // 32-bit indices, read back equal to the face's own list.
    EXPECT_EQ(ib->getType(), Ogre::HardwareIndexBuffer::IT_32BIT);
    std::vector<std::uint32_t> idx(sub->indexData->indexCount);
    ib->readData(0, ib->getSizeInBytes(), idx.data());
    EXPECT_EQ(idx, g.indices);
    EXPECT_NEAR(mesh->getBounds().getMaximum().x, 400, 10); // padded by the engine

    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().getByName("0/wall/7/wallmesh/0");
    ASSERT_TRUE(mat);
    Ogre::Technique* t = mat->getTechnique(0);
    ASSERT_EQ(t->getNumPasses(), 3u);
    EXPECT_EQ(t->getPass(0)->getVertexProgramName(), "Wall_AmbientOneTexture_Vertex_Program");
    EXPECT_EQ(t->getPass(1)->getFragmentProgramName(), "Wall_Frag_Program");
    EXPECT_TRUE(t->getPass(1)->getIteratePerLight());
    EXPECT_EQ(t->getPass(2)->getNumTextureUnitStates(), 1u);

    // A new texture name edits the textured pass in place; the technique pointer taken earlier
    // sees it.
    face.setTextureName("brick.jpg");
    EXPECT_EQ(t->getPass(2)->getTextureUnitState(0)->getTextureName(), "brick.jpg");
    face.setTextureSize(100, 70);
    face.updateTextureCoords();
    // After 100-unit repeats on the 400-long face, the largest u in set 0 is 4.
    const auto uv0 = readFloats(sub->vertexData->vertexBufferBinding->getBuffer(2));
    float maxU = 0;
    for (size_t i = 0; i < uv0.size(); i += 2)
        maxU = std::max(maxU, uv0[i]);
    EXPECT_FLOAT_EQ(maxU, 4);

    face.setLightMap("lm");
    // The second light map retargets the first: one unit on pass 0, named with .jpg, reading
    // coordinate set 1.
    face.setLightMap("lm2");
    ASSERT_EQ(t->getPass(0)->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(t->getPass(0)->getTextureUnitState(0)->getTextureName(), "lm2.jpg");
    EXPECT_EQ(t->getPass(0)->getTextureUnitState(0)->getTextureCoordSet(), 1u);
}

TEST_F(OgreUpload, RebuildReplacesMeshAndMaterial)
{
    MessageRecorder log;
    CGroundMesh floor(2, true);
    floor.setBackend(&backend_);
    floor.setOutline({{0, 0}, {300, 0}, {300, 200}, {0, 200}}, {{0, {0, 1, 2, 3, 0}}}, 0);
    floor.createMesh();
    // A second createMesh logs the one message shown; the material under the name then has two
    // units on pass 0, the second named rendertexture.
    floor.createMesh();
    EXPECT_EQ(log.messages, std::vector<std::string>{"error,materialname have been exited,WallMesh line 449"});
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().getByName("0/room/2/groundmesh/0");
    ASSERT_TRUE(mat);
    Ogre::Pass* p = mat->getTechnique(0)->getPass(0);
    ASSERT_EQ(p->getNumTextureUnitStates(), 2u);
    EXPECT_EQ(p->getTextureUnitState(1)->getName(), "rendertexture");
    floor.setLightMap("a");
    // The first light map adds a third unit named lightmap; the second retargets it to b.jpg
    // instead of adding a fourth.
    floor.setLightMap("b");
    ASSERT_EQ(p->getNumTextureUnitStates(), 3u);
    EXPECT_EQ(p->getTextureUnitState(2)->getName(), "lightmap");
    EXPECT_EQ(p->getTextureUnitState(2)->getTextureName(), "b.jpg");
}

TEST_F(OgreUpload, DestroyedSurfacesLeaveNoEngineObjects)
{
    {
        // A wall 9 box 400 long, 280 high and 20 thick, the bottom four corners first, then the
        // top four.
        CEdgeMesh box(9, 0,
                      {Vec3(0, 0, 10), Vec3(400, 0, 10), Vec3(400, 0, -10), Vec3(0, 0, -10), Vec3(0, 280, 10),
                       Vec3(400, 280, 10), Vec3(400, 280, -10), Vec3(0, 280, -10)},
                      true);
        box.setBackend(&backend_);
        box.rebuild();
        // Sub-mesh 1's name extends the box's name; its material draws both sides.
        EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists("0/wall/9/edgemesh/0/edgesubmesh/1"));
        EXPECT_EQ(Ogre::MaterialManager::getSingleton()
                      .getByName("0/wall/9/edgemesh/0/edgesubmesh/1")
                      ->getTechnique(0)
                      ->getPass(0)
                      ->getCullingMode(),
                  Ogre::CULL_NONE);
    }
    // Leaving the scope destroys the box, which removes its sub-mesh's mesh and material.
    EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists("0/wall/9/edgemesh/0/edgesubmesh/1"));
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("0/wall/9/edgemesh/0/edgesubmesh/1"));
}

TEST_F(OgreUpload, ManyRemovedAtOnceTakeExactlyTheirMeshesAndMaterials)
{
    // The old house's parts go in one call, in any order of names; the
    // surfaces find nothing left to remove when they go afterwards.
    auto room = [this](int id) {
        // Builds and uploads one 300 × 200 floor per id.
        auto floor = std::make_unique<CGroundMesh>(id, true);
        floor->setBackend(&backend_);
        floor->setOutline({{0, 0}, {300, 0}, {300, 200}, {0, 200}}, {{0, {0, 1, 2, 3, 0}}}, 0);
        floor->createMesh();
        return floor;
    };
    auto kept = room(20);
    {
        std::vector<std::unique_ptr<CGroundMesh>> going;
        // Names go in at the front, so the list runs 24, 23, 22, 21 and ends with a name the
        // engine never had.
        std::vector<std::string> names{"no/such/mesh"};
        for (int id = 21; id < 25; ++id) {
            going.push_back(room(id));
            names.insert(names.begin(), going.back()->getName());
        }
        // One call removes all four floors' meshes and materials; the unknown name does not stop
        // it.
        backend_.removeMeshesAndMaterials(names);
        for (const auto& floor : going) {
            EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists(floor->getName()));
            EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(floor->getName()));
        }
    }
    // Floor 20 was not named, so it keeps both its mesh and its material.
    EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists(kept->getName()));
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(kept->getName()));
}
