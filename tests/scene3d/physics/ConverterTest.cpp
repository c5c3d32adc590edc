// The mesh-to-shape converter: triangles gathered from engine-like buffers
// (shared and own vertices, 16 and 32 bits, starts, bad indices, strips),
// shapes sized by the mesh, shared cached meshes that live as long as a shape
// reads them, and the plane of a wall face.
#include "scene3d/physics/GImpactConvexDecompositionShape.h"
#include "scene3d/physics/IBoxshape.h"
#include "scene3d/physics/ISphereshape.h"
#include "scene3d/physics/IStaticPlaneshape.h"
#include "scene3d/physics/MeshToShapeConverter.h"
#include "scene3d/physics/MeshTriangles.h"
#include "scene3d/physics/TriangleMesh.h"
#include "scene3d/physics/TriangleMeshshape.h"

#include "tests/scene3d/physics/PhysicsTestSupport.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <gtest/gtest.h>

using namespace yake::bulletphyics;
using namespace physics_test;
using yake::math::Vector3;

namespace {

// An entity with only its mesh name set; the converter finds the mesh through the library reader
// by that name.
CollisionEntity entityOf(const std::string& mesh)
{
    CollisionEntity e;
    e.meshName = mesh;
    return e;
}

// Expands each indexed triangle into its nine coordinates, so two gathers compare by geometry even
// when their index values differ; it relies on gather leaving only indices inside vertices.
std::vector<std::array<float, 9>> trianglesOf(const MeshTriangles& t)
{
    std::vector<std::array<float, 9>> out;
    for (std::size_t i = 0; i < t.triangleCount(); ++i) {
        std::array<float, 9> tri{};
        for (std::size_t k = 0; k < 3; ++k) {
            const Vector3& v = t.vertices[static_cast<std::size_t>(t.indices[3 * i + k])];
            tri[3 * k] = v.x;
            tri[3 * k + 1] = v.y;
            tri[3 * k + 2] = v.z;
        }
        out.push_back(tri);
    }
    return out;
}

TEST(MeshTrianglesTest, SharedAndOwnVerticesAreOffsetInOrder)
{
    MeshBuffers m;
    m.hasShared = true;
    m.shared = givenVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A shared-vertex sub mesh (third argument true) with 16-bit indices.
    m.subMeshes.push_back(givenIndices({0, 1, 2}, 16, true));
    // A sub mesh with its own vertices: they are appended after the three shared ones, so its
    // indices {0, 2, 1} become {3, 5, 4}.
    MeshSubMeshBuffers own = givenIndices({0, 2, 1}, 16, false);
    own.vertices = givenVertices({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    m.subMeshes.push_back(own);
    // Back on the shared vertices with 32-bit indices: {2, 1, 0} stays as it is, since the shared
    // vertices start at 0.
    m.subMeshes.push_back(givenIndices({2, 1, 0}, 32, true));

    MeshTriangles t;
    t.gather(m);
    EXPECT_EQ(t.indices, (std::vector<int>{0, 1, 2, 3, 5, 4, 2, 1, 0}));
    ASSERT_EQ(t.vertices.size(), 6u);
    EXPECT_EQ(t.vertices[3], Vector3(5, 0, 0));
    EXPECT_EQ(t.droppedTriangles, 0u);
}

TEST(MeshTrianglesTest, SixteenAndThirtyTwoBitIndicesGiveTheSameTriangles)
{
    // The same box is gathered once to learn its indices, which are then written again as 32-bit
    // ones.
    MeshBuffers m16 = givenBoxMesh(1, 2, 3), m32 = m16;
    std::vector<std::uint32_t> idx;
    MeshTriangles probe;
    probe.gather(m16);
    for (int i : probe.indices)
        idx.push_back(static_cast<std::uint32_t>(i));
    m32.subMeshes[0] = givenIndices(idx, 32, true);
    MeshTriangles t16, t32;
    t16.gather(m16);
    t32.gather(m32);
    // A box has six faces of two triangles each.
    EXPECT_EQ(t16.triangleCount(), 12u);
    EXPECT_EQ(trianglesOf(t16), trianglesOf(t32));
}

TEST(MeshTrianglesTest, StartsBadIndicesAndOperationsAreHonoured)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> indices;
        std::size_t indexStart;
        std::size_t vertexStart;
        MeshOperation op;
        std::vector<int> expected;
        std::size_t dropped;
    };
    // Worked cases: the strip {0, 1, 2, 3} gives {0, 1, 2} then {2, 1, 3}, its second triangle
    // reversed to keep the winding; the fan keeps vertex 0 in each triangle; index 7 lies outside
    // four vertices, so that triangle is dropped and counted; the fourth index of a list of four
    // starts no whole triangle and is not counted as dropped.
    const Case cases[] = {
        {"index start skips the leading indices", {9, 9, 9, 0, 1, 2}, 3, 0, MeshOperation::TriangleList, {0, 1, 2}, 0},
        {"vertex start shifts where vertex 0 lies", {0, 1, 2}, 0, 2, MeshOperation::TriangleList, {0, 1, 2}, 0},
        {"an index outside the vertices drops its triangle", {0, 1, 7, 1, 2, 3}, 0, 0, MeshOperation::TriangleList,
         {1, 2, 3}, 1},
        {"a strip is unrolled keeping its winding", {0, 1, 2, 3}, 0, 0, MeshOperation::TriangleStrip,
         {0, 1, 2, 2, 1, 3}, 0},
        {"a fan turns about its first vertex", {0, 1, 2, 3}, 0, 0, MeshOperation::TriangleFan, {0, 1, 2, 0, 2, 3}, 0},
        {"lines make no triangles", {0, 1, 2, 3}, 0, 0, MeshOperation::LineList, {}, 0},
        {"a trailing partial triangle is left out", {0, 1, 2, 3}, 0, 0, MeshOperation::TriangleList, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshBuffers m;
        m.hasShared = true;
        m.shared = givenVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, c.vertexStart);
        m.subMeshes.push_back(givenIndices(c.indices, 16, true, c.indexStart, c.op));
        MeshTriangles t;
        t.gather(m);
        EXPECT_EQ(t.indices, c.expected);
        EXPECT_EQ(t.droppedTriangles, c.dropped);
        // All four vertices are kept whether or not a triangle uses them, and vertex 0 is (0, 0,
        // 0) even with a vertex start of 2.
        ASSERT_EQ(t.vertices.size(), 4u);
        EXPECT_EQ(t.vertices[0], Vector3(0, 0, 0));
        EXPECT_EQ(t.vertices[2], Vector3(1, 1, 0));
    }
}

TEST(MeshTrianglesTest, BuffersTooShortOrNotFiniteDropTriangles)
{
    MeshBuffers m;
    m.hasShared = true;
    m.shared = givenVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.shared.floats[3 * 6 + 2] = std::numeric_limits<float>::quiet_NaN(); // vertex 3
    m.shared.count = 5;                                                    // one more than the buffer holds
    // Of the four triangles an index count of 12 asks for, only {0, 1, 2} survives: {0, 2, 3}
    // reads the NaN vertex, {0, 2, 4} a vertex the buffer does not hold, and the fourth has no
    // indices behind it.
    m.subMeshes.push_back(givenIndices({0, 1, 2, 0, 2, 3, 0, 2, 4}, 16, true));
    m.subMeshes.back().indexCount = 12; // more indices than the buffer holds
    MeshTriangles t;
    t.gather(m);
    EXPECT_EQ(t.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t.droppedTriangles, 3u);
}

// library is declared before converter, so it exists when its reader is handed to the converter.
class Converter : public ::testing::Test {
protected:
    MeshLibrary library;
    MeshToShapeConverter converter{library.reader()};
};

TEST_F(Converter, BoxAndSphereComeFromTheMeshExtents)
{
    library.meshes["m"] = givenBoxMesh(2, 4, 1);
    // The mesh is 2 by 4 by 1: the sphere's radius is 2, half the largest extent, and the box
    // takes half of each extent.
    ISphereshape* sphere = converter.createSphereShape(entityOf("m"));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->getRadius(), 2);
    IBoxshape* box = converter.createBoxShape(entityOf("m"));
    ASSERT_NE(box, nullptr);
    const btVector3 half = static_cast<btBoxShape*>(box->getBulletShape())->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 1, 1e-5);
    EXPECT_NEAR(half.y(), 2, 1e-5);
    EXPECT_NEAR(half.z(), 0.5, 1e-5);
    // Both shapes came from one read of the mesh, kept by the converter.
    EXPECT_EQ(library.reads, 1);
    const Vector3 e = MeshToShapeConverter::meshExtents(converter.getMesh("m"));
    EXPECT_EQ(e, Vector3(2, 4, 1));
    // With no mesh the extents are zero.
    EXPECT_EQ(MeshToShapeConverter::meshExtents(nullptr), Vector3::ZERO);
}

TEST_F(Converter, TwoModelsOfOneMeshShareItAndRemovingOneKeepsIt)
{
    library.meshes["chair"] = givenBoxMesh(1, 1, 1);
    GImpactConvexDecompositionShape* first = converter.createGImpactShape(entityOf("chair"));
    GImpactConvexDecompositionShape* second = converter.createGImpactShape(entityOf("chair"));
    TriangleMeshshape* third = converter.createTriangleMeshShape(entityOf("chair"));
    ASSERT_TRUE(first && second && third);
    // Two models of one mesh get distinct shape objects over the same read mesh.
    EXPECT_NE(first, second);
    EXPECT_EQ(library.reads, 1);
    EXPECT_EQ(converter.getShapeCount(), 3u);
    // Removing one shape keeps the mesh while others still use it.
    EXPECT_TRUE(converter.removeShape(first));
    EXPECT_TRUE(converter.hasMesh("chair"));
    EXPECT_EQ(converter.getShapeCount(), 2u);
    // A shape made elsewhere is left alone.
    IBoxshape stranger(1, 1, 1);
    // Only shapes this converter made are removed; a foreign shape or null gives false.
    EXPECT_FALSE(converter.removeShape(&stranger));
    EXPECT_FALSE(converter.removeShape(nullptr));
}

TEST_F(Converter, RemovedMeshLivesUntilItsLastShapeGoes)
{
    library.meshes["wall"] = givenBoxMesh(1, 1, 1);
    GImpactConvexDecompositionShape* a = converter.createGImpactShape(entityOf("wall"));
    GImpactConvexDecompositionShape* b = converter.createGImpactShape(entityOf("wall"));
    const TriangleMesh* mesh = converter.getMesh("wall");
    ASSERT_TRUE(a && b && mesh);
    // The name leaves the cache at once, so a second removal fails, but the triangles stay alive
    // for a and b.
    EXPECT_TRUE(converter.removeMesh("wall"));
    EXPECT_FALSE(converter.hasMesh("wall"));
    EXPECT_FALSE(converter.removeMesh("wall"));
    // The shapes still read the old triangles (ASan would report a read after free).
    b->setScale(2, 2, 2);
    // setScale on b before and after removing a makes a shape read the triangles after the mesh
    // left the cache.
    EXPECT_TRUE(converter.removeShape(a));
    b->setScale(1, 1, 1);
    // A new mesh of that name is read afresh.
    library.meshes["wall"] = givenBoxMesh(3, 3, 3);
    // The new 3 by 3 by 3 mesh is read, not the old triangles.
    IBoxshape* box = converter.createBoxShape(entityOf("wall"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MeshToShapeConverter::meshExtents(converter.getMesh("wall")), Vector3(3, 3, 3));
    EXPECT_TRUE(converter.removeShape(b));
    // The mesh leaves the cache even though box still uses it; removing box afterwards leaves no
    // shapes.
    EXPECT_TRUE(converter.removeMesh("wall")); // box still reads it
    EXPECT_TRUE(converter.removeShape(box));
    EXPECT_EQ(converter.getShapeCount(), 0u);
}

TEST_F(Converter, MeshesWithoutTrianglesOrUnreadableGiveNoShape)
{
    MeshBuffers empty;
    MeshBuffers lines = givenWallFace(1, 1);
    lines.subMeshes[0].operation = MeshOperation::LineList;
    library.meshes["empty"] = empty;
    library.meshes["lines"] = lines;
    ScopedLog log;
    // Three ways to fail: no buffers, only lines, or absent from the library; each gives no shape
    // and caches no mesh.
    for (const char* name : {"empty", "lines", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(converter.createGImpactShape(entityOf(name)), nullptr);
        EXPECT_EQ(converter.createTriangleMeshShape(entityOf(name)), nullptr);
        EXPECT_EQ(converter.createBoxShape(entityOf(name)), nullptr);
        EXPECT_FALSE(converter.hasMesh(name));
    }
    EXPECT_TRUE(log->has("mesh empty has no triangles"));
    EXPECT_TRUE(log->has("mesh missing cannot be read: no such mesh"));
    // A converter made without a reader gives no shape even for a name the library holds.
    MeshToShapeConverter readerless;
    EXPECT_EQ(readerless.createSphereShape(entityOf("empty")), nullptr);
}

TEST_F(Converter, PlaneOfAWallFace)
{
    // A face 10 wide and 3 high lying in the plane z = 0.
    library.meshes["face"] = givenWallFace(10, 3);
    IStaticPlaneshape* plane = converter.createStaticPlaneShape(entityOf("face"));
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->getNormal().z, 1, 1e-6);
    EXPECT_NEAR(plane->getConstant(), 0, 1e-6);
    btVector3 lo, hi;
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, 0, 7));
    // Placed at z = 7, the plane's Bullet bounds cover the face only: x from -5 to 5, y up to 3,
    // and no depth in z.
    plane->getBulletShape()->getAabb(t, lo, hi);
    EXPECT_NEAR(lo.x(), -5, 0.01);
    EXPECT_NEAR(hi.x(), 5, 0.01);
    EXPECT_NEAR(hi.y(), 3, 0.01);
    EXPECT_NEAR(lo.z(), 7, 0.01);
    EXPECT_NEAR(hi.z(), 7, 0.01);
}

TEST_F(Converter, PlaneSkipsDegenerateTrianglesAndRefusesWithoutAnyOther)
{
    // Collects the message boxes shown during this test.
    BoxCatcher boxes;
    // The first triangle has two equal corners; the second spans the plane x = 2.
    MeshBuffers m;
    m.hasShared = true;
    // Vertices 0 and 1 coincide, so triangle {0, 1, 2} has no normal and is skipped; {0, 2, 3}
    // lies in x = 2.
    m.shared = givenVertices({{2, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}});
    m.subMeshes.push_back(givenIndices({0, 1, 2, 0, 2, 3}, 16, true));
    library.meshes["side"] = m;
    IStaticPlaneshape* plane = converter.createStaticPlaneShape(entityOf("side"));
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(std::fabs(plane->getNormal().x), 1, 1e-6);
    // The normal's sign is not fixed, so the constant is multiplied by it: either sign gives 2.
    EXPECT_NEAR(plane->getConstant() * plane->getNormal().x, 2, 1e-5);
    EXPECT_TRUE(boxes.texts.empty());

    // Two vertices: whatever the triangles, no plane.
    MeshBuffers two;
    two.hasShared = true;
    two.shared = givenVertices({{0, 0, 0}, {1, 0, 0}});
    two.subMeshes.push_back(givenIndices({0, 1, 1, 1, 0, 0}, 16, true));
    library.meshes["two"] = two;
    // With only two distinct points no plane exists; the refusal shows one box.
    EXPECT_EQ(converter.createStaticPlaneShape(entityOf("two")), nullptr);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"error,MeshToShapeConverter.cpp line 356"});
    // Only the plane of "side" is held by the converter.
    EXPECT_EQ(converter.getShapeCount(), 1u);
}

} // namespace
