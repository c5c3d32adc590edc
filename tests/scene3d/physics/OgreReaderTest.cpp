// Mesh buffers read out of OGRE headless: the fixture cubes of 16- and 32-bit
// indices give the same triangles, a sub-mesh with its own vertices follows
// the shared ones, and a file that is no mesh is refused with a reason.
#include "scene3d/physics/MeshTriangles.h"
#include "scene3d/physics/ogre/OgreMeshReader.h"

#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace yake::bulletphyics;
using yake::math::Vector3;

namespace {

// Fixture meshes are read from the collision folder under the test data root, and the trailing
// slash lets a bare file name be appended.
const std::string kData = NESTIVA_TEST_DATA "/collision/";

// The file is first loaded under the resource name "test/" plus the file name and only then read
// back by that name; a name that was never loaded is refused, as the last test shows. EXPECT
// rather than ASSERT lets gathering go on after a failed step.
MeshTriangles load(const std::string& file, MeshBuffers& buffers)
{
    std::string error;
    EXPECT_TRUE(loadMeshFile(kData + file, "test/" + file, error)) << error;
    EXPECT_TRUE(readLoadedMesh("test/" + file, buffers, error)) << error;
    MeshTriangles t;
    // gather turns the per-sub-mesh buffers into one flat list of vertices and triangle indices.
    t.gather(buffers);
    return t;
}

TEST(OgreMeshReader, CubesOfBothIndexWidthsGiveTheSameTriangles)
{
    MeshBuffers b16, b32;
    const MeshTriangles t16 = load("cube16.mesh", b16);
    const MeshTriangles t32 = load("cube32.mesh", b32);
    ASSERT_EQ(b16.subMeshes.size(), 1u);
    EXPECT_EQ(b16.subMeshes[0].indexWidth, 16);
    EXPECT_EQ(b32.subMeshes[0].indexWidth, 32);
    // A cube has six faces of two triangles each, so 12.
    EXPECT_EQ(t16.triangleCount(), 12u);
    // Equal indices and vertices show that the index width changes only how the indices are
    // stored.
    EXPECT_EQ(t16.indices, t32.indices);
    EXPECT_EQ(t16.vertices, t32.vertices);
}

TEST(OgreMeshReader, OwnVerticesFollowTheShared)
{
    MeshBuffers b;
    const MeshTriangles t = load("mixed.mesh", b);
    ASSERT_EQ(b.subMeshes.size(), 2u);
    EXPECT_TRUE(b.subMeshes[0].sharedVertices);
    EXPECT_FALSE(b.subMeshes[1].sharedVertices);
    // 24 triangles are the cube's 12 plus the slab's 12; the cube's 12 take 36 indices, so the
    // slab's indices start at 36.
    ASSERT_EQ(t.triangleCount(), 24u);
    // The slab's triangles index past the cube's 24 shared vertices.
    for (std::size_t i = 36; i < t.indices.size(); ++i)
        EXPECT_GE(t.indices[i], 24);
    // The slab's vertices lie at x of 2 or more, so each of its indices must lead to a slab
    // vertex.
    for (std::size_t i = 36; i < t.indices.size(); ++i)
        EXPECT_GE(t.vertices[static_cast<std::size_t>(t.indices[i])].x, 2.0f);
}

TEST(OgreMeshReader, ChairAndItsBounds)
{
    MeshBuffers b;
    EXPECT_EQ(load("chair.mesh", b).triangleCount(), 924u);
    CollisionEntity e;
    std::string error;
    // describeLoadedMesh works on the name already loaded by load above, so it must come after it.
    ASSERT_TRUE(describeLoadedMesh("test/chair.mesh", e, error));
    EXPECT_NEAR(e.boxCentre.y, 0.5f, 1e-5);
    EXPECT_NEAR(e.boxSize.x, 0.5f, 1e-5);
    EXPECT_NEAR(e.boxSize.y, 1.0f, 1e-5);
}

TEST(OgreMeshReader, RefusesWhatIsNoMesh)
{
    TempFolder folder;
    const std::string junk = folder.path() + "/junk.mesh";
    std::ofstream(junk) << "not a mesh at all";
    // A text file, a path that does not exist and a folder must each fail with a non-empty reason.
    for (const std::string& path : {junk, folder.path() + "/missing.mesh", folder.path()}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(loadMeshFile(path, "test/junk", error));
        EXPECT_FALSE(error.empty());
    }
    MeshBuffers b;
    std::string error;
    // This name was never passed to loadMeshFile.
    EXPECT_FALSE(readLoadedMesh("test/never-loaded", b, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
