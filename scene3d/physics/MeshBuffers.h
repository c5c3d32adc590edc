#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yake {
namespace bulletphyics {

// A mesh's vertex and index buffers as the engine holds them, copied out so
// that triangles are gathered without the engine.
struct MeshVertexBlock
{
    std::vector<float> floats;      // the buffer's bytes
    std::size_t stride = 0;         // bytes per vertex
    std::size_t positionOffset = 0; // bytes from a vertex's start to its three position floats
    std::size_t count = 0;          // vertices used
    std::size_t start = 0;          // first vertex used
};

enum class MeshOperation { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

struct MeshSubMeshBuffers
{
    bool sharedVertices = false;
    MeshVertexBlock vertices;            // own vertices, unless shared
    int indexWidth = 16;                 // 16 or 32 bits
    std::vector<std::uint8_t> indices;   // the index buffer's bytes
    std::size_t indexStart = 0;
    std::size_t indexCount = 0;
    MeshOperation operation = MeshOperation::TriangleList;
};

struct MeshBuffers
{
    bool hasShared = false;
    MeshVertexBlock shared;
    std::vector<MeshSubMeshBuffers> subMeshes;
};

} // namespace bulletphyics
} // namespace yake
