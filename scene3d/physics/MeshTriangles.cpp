/*
 * Flattens a mesh's vertex and index buffers into one vertex list and one list of triangle
 * indices. gather adds the shared vertices first, then walks each sub-mesh. Sub-meshes on the
 * shared vertices index from zero; the others are offset by the vertex count so far and append
 * their own block. Positions and indices are copied out of raw byte buffers with bounds checks.
 * Each triangle that cannot be read, or that lies outside its block, is counted in
 * droppedTriangles instead of being kept.
 */
#include "scene3d/physics/MeshTriangles.h"

#include "scene3d/physics/BulletConvert.h"

#include <cstring>
#include <limits>

namespace yake {
namespace bulletphyics {

namespace {

// Vertex i of the block (counted from its start), or false when the buffer does not hold it.
bool readPosition(const MeshVertexBlock& block, std::size_t i, math::Vector3& out)
{
    const std::size_t bytes = block.floats.size() * sizeof(float);
    // Byte offset of the position: with start 2, stride 32 and positionOffset 12, vertex 1 begins
    // at 3*32+12 = 108, and bytes 108 to 119 must lie inside the buffer.
    const std::size_t at = (block.start + i) * block.stride + block.positionOffset;
    if (block.stride == 0 || at + 3 * sizeof(float) > bytes || at < block.positionOffset)
        return false;
    float p[3];
    // The copy goes through memcpy rather than a float pointer, since the byte offset need not be
    // float-aligned.
    std::memcpy(p, reinterpret_cast<const unsigned char*>(block.floats.data()) + at, sizeof p);
    out = math::Vector3(p[0], p[1], p[2]);
    return true;
}

bool readIndex(const MeshSubMeshBuffers& subMesh, std::size_t i, std::uint32_t& out)
{
    // Any width other than 32 is read as 16-bit.
    const std::size_t width = subMesh.indexWidth == 32 ? 4 : 2;
    // indexStart is applied here, so index i is the i-th one after the sub-mesh's start.
    const std::size_t at = (subMesh.indexStart + i) * width;
    if (at + width > subMesh.indices.size())
        return false;
    if (width == 4) {
        std::memcpy(&out, subMesh.indices.data() + at, 4);
    } else {
        std::uint16_t v;
        std::memcpy(&v, subMesh.indices.data() + at, 2);
        out = v;
    }
    return true;
}

} // namespace

void MeshTriangles::gather(const MeshBuffers& buffers)
{
    if (buffers.hasShared)
        addVertices(buffers.shared);
    for (const MeshSubMeshBuffers& subMesh : buffers.subMeshes) {
        // Without a shared block these triangles have no vertices to name, so they are only
        // counted as dropped.
        if (subMesh.sharedVertices) {
            if (buffers.hasShared)
                addIndices(0, subMesh, buffers.shared);
            else
                droppedTriangles += subMesh.indexCount / 3;
        } else {
            // The offset is taken before the block is appended, so it is where the block's first
            // vertex will land; shared vertices sit at offset zero.
            addIndices(vertices.size(), subMesh, subMesh.vertices);
            addVertices(subMesh.vertices);
        }
    }
}

void MeshTriangles::addVertices(const MeshVertexBlock& block)
{
    vertices.reserve(vertices.size() + block.count);
    for (std::size_t i = 0; i < block.count; ++i) {
        math::Vector3 p;
        // Vertices the buffer does not hold stay as placeholders no valid triangle names.
        if (!readPosition(block, i, p))
            p = math::Vector3(std::numeric_limits<float>::quiet_NaN());
        vertices.push_back(p);
    }
}

void MeshTriangles::addTriangle(std::size_t vertexOffset, std::size_t vertexCount, std::uint32_t a, std::uint32_t b,
                                std::uint32_t c, const MeshVertexBlock& block)
{
    // Indices are local to the block, so a valid one is below its count; the offset is added only
    // when the triangle is stored.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
        ++droppedTriangles;
        return;
    }
    for (std::uint32_t v : {a, b, c}) {
        math::Vector3 p;
        // Positions are checked in the block itself; only a triangle with three readable, finite
        // positions is stored.
        if (!readPosition(block, v, p) || !isFinite(p)) {
            ++droppedTriangles;
            return;
        }
    }
    indices.push_back(static_cast<int>(vertexOffset + a));
    indices.push_back(static_cast<int>(vertexOffset + b));
    indices.push_back(static_cast<int>(vertexOffset + c));
}

void MeshTriangles::addIndices(std::size_t vertexOffset, const MeshSubMeshBuffers& subMesh,
                               const MeshVertexBlock& block)
{
    const std::size_t n = subMesh.indexCount;
    std::vector<std::uint32_t> idx;
    idx.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v;
        // Reading stops at the first index past the buffer, so no later index is used either.
        if (!readIndex(subMesh, i, v))
            break;
        idx.push_back(v);
    }
    // Missing indices are rounded up to triangles: with 9 asked for and 7 read, 2 are missing and
    // (2+2)/3 = 1 triangle is dropped.
    if (idx.size() < n)
        droppedTriangles += (n - idx.size() + 2) / 3;
    const std::size_t vc = block.count;
    switch (subMesh.operation) {
    case MeshOperation::TriangleList:
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
            addTriangle(vertexOffset, vc, idx[t], idx[t + 1], idx[t + 2], block);
        break;
    case MeshOperation::TriangleStrip:
        for (std::size_t t = 0; t + 2 < idx.size(); ++t) {
            const std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            // A triangle that repeats a vertex has no area; it is skipped without being counted as
            // dropped.
            if (a == b || b == c || a == c)
                continue; // the joins of a strip
            // Every second strip triangle has its first two vertices swapped so that all keep one
            // winding: indices 0,1,2,3 give (0,1,2) and then (2,1,3).
            if (t % 2 == 0)
                addTriangle(vertexOffset, vc, a, b, c, block);
            else
                addTriangle(vertexOffset, vc, b, a, c, block);
        }
        break;
    case MeshOperation::TriangleFan:
        // Fan around the first index: indices 0,1,2,3 give (0,1,2) and (0,2,3).
        for (std::size_t t = 1; t + 1 < idx.size(); ++t)
            addTriangle(vertexOffset, vc, idx[0], idx[t], idx[t + 1], block);
        break;
    default:
        break; // points and lines make no triangles
    }
}

} // namespace bulletphyics
} // namespace yake
