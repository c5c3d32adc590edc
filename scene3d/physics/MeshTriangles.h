#pragma once

#include "platform/corelane/Vector3.h"
#include "scene3d/physics/MeshBuffers.h"

#include <cstddef>
#include <vector>

namespace yake {
namespace bulletphyics {

// The triangles of a mesh gathered from its buffers: shared vertices first,
// then per sub-mesh its triangles (indices offset to where its vertices lie)
// and its own vertices. Vertex and index starts are applied; strips and fans
// are unrolled into triangles, points and lines skipped; a triangle with an
// index outside its vertices or a position that is not finite is dropped.
struct MeshTriangles
{
    std::vector<math::Vector3> vertices;
    std::vector<int> indices; // three per triangle
    std::size_t droppedTriangles = 0;

    void gather(const MeshBuffers& buffers);
    std::size_t triangleCount() const { return indices.size() / 3; }

private:
    void addVertices(const MeshVertexBlock& block);
    void addIndices(std::size_t vertexOffset, const MeshSubMeshBuffers& subMesh, const MeshVertexBlock& block);
    void addTriangle(std::size_t vertexOffset, std::size_t vertexCount, std::uint32_t a, std::uint32_t b,
                     std::uint32_t c, const MeshVertexBlock& block);
};

} // namespace bulletphyics
} // namespace yake
