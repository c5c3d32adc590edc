#pragma once

#include "platform/corelane/Vector3.h"

#include <cstddef>
#include <memory>
#include <vector>

class btTriangleMesh;

namespace yake {
namespace bulletphyics {

// The triangles of one mesh in Bullet's form (32-bit indices, four-component
// vertices), shared by every shape made from that mesh.
class TriangleMesh
{
public:
    // Triangle i (i below indexCount / 3) is made of the vertices at indices[3i..3i+2].
    TriangleMesh(const std::vector<int>& indices, const std::vector<math::Vector3>& vertices, std::size_t indexCount);
    virtual ~TriangleMesh();

    btTriangleMesh* getBulletMesh() const { return mMesh.get(); }

    // Read back: vertex base and stride in bytes, index base, the number of
    // floats (stride / 4 per vertex) and the index count (three per triangle).
    const float* getVertexBase() const;
    std::size_t getVertexStride() const;
    const unsigned int* getIndexBase() const;
    std::size_t getFloatCount() const;
    std::size_t getIndexCount() const;
    std::size_t getVertexCount() const;
    // Vertex i of the read-back data.
    math::Vector3 getVertex(std::size_t i) const;

    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

private:
    std::unique_ptr<btTriangleMesh> mMesh;
};

} // namespace bulletphyics
} // namespace yake
