/*
 * Copies a gathered triangle list into a Bullet triangle mesh and reads the stored data back. The
 * constructor adds one triangle per index triple, and every getter reads the first indexed mesh of
 * that Bullet mesh.
 */
#include "scene3d/physics/TriangleMesh.h"

#include "scene3d/physics/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

namespace yake {
namespace bulletphyics {

TriangleMesh::TriangleMesh(const std::vector<int>& indices, const std::vector<math::Vector3>& vertices,
                           std::size_t indexCount)
    : mMesh(new btTriangleMesh(true, true))
{
    // Makes indexCount / 3 triangles, so a leftover one or two indices is ignored; each index is
    // used unchecked as a position in vertices.
    for (std::size_t i = 0; i < indexCount / 3; ++i)
        mMesh->addTriangle(toBullet(vertices[static_cast<std::size_t>(indices[3 * i])]),
                           toBullet(vertices[static_cast<std::size_t>(indices[3 * i + 1])]),
                           toBullet(vertices[static_cast<std::size_t>(indices[3 * i + 2])]));
}

TriangleMesh::~TriangleMesh() = default;

const float* TriangleMesh::getVertexBase() const
{
    return reinterpret_cast<const float*>(mMesh->getIndexedMeshArray()[0].m_vertexBase);
}

std::size_t TriangleMesh::getVertexStride() const
{
    return static_cast<std::size_t>(mMesh->getIndexedMeshArray()[0].m_vertexStride);
}

const unsigned int* TriangleMesh::getIndexBase() const
{
    return reinterpret_cast<const unsigned int*>(mMesh->getIndexedMeshArray()[0].m_triangleIndexBase);
}

std::size_t TriangleMesh::getVertexCount() const
{
    return static_cast<std::size_t>(mMesh->getIndexedMeshArray()[0].m_numVertices);
}

// The stride is in bytes, so a 16-byte stride gives 4 floats per vertex.
std::size_t TriangleMesh::getFloatCount() const { return getVertexStride() / 4 * getVertexCount(); }

std::size_t TriangleMesh::getIndexCount() const
{
    return static_cast<std::size_t>(mMesh->getIndexedMeshArray()[0].m_numTriangles) * 3;
}

math::Vector3 TriangleMesh::getVertex(std::size_t i) const
{
    // The stride is turned into floats: with 16 bytes per vertex, vertex 2 starts at float 8.
    const float* v = getVertexBase() + i * (getVertexStride() / 4);
    return math::Vector3(v[0], v[1], v[2]);
}

} // namespace bulletphyics
} // namespace yake
