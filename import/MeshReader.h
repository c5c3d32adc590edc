#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Reda {
namespace meshcheck {

// Chunk ids of the mesh format (those whose content is checked).
enum : std::uint16_t {
    kHeader = 0x1000,
    kMesh = 0x3000,
    kSubMesh = 0x4000,
    kSubMeshOperation = 0x4010,
    kSubMeshBoneAssignment = 0x4100,
    kSubMeshTextureAlias = 0x4200,
    kGeometry = 0x5000,
    kVertexDeclaration = 0x5100,
    kVertexElement = 0x5110,
    kVertexBuffer = 0x5200,
    kVertexBufferData = 0x5210,
    kSkeletonLink = 0x6000,
    kMeshBoneAssignment = 0x7000,
    kLodLevel = 0x8000,
    kBounds = 0x9000,
    kSubMeshNameTable = 0xA000,
    kEdgeLists = 0xB000,
    kPoses = 0xC000,
    kAnimations = 0xD000,
    kExtremes = 0xE000,
};

constexpr std::size_t kChunkHeader = 6; // id (2 bytes) and length (4 bytes)
constexpr std::size_t kMaxString = 4096;
constexpr unsigned kLastElementType = 34; // the engine's last vertex element type
constexpr unsigned kLastSemantic = 9;     // the engine's last vertex semantic

// A chunk of the file: its id and where it lies.
struct MeshChunk {
    std::uint16_t id = 0;
    std::size_t start = 0; // of the header
    std::size_t end = 0;   // one past the chunk
};

// A reader over [pos, end) of a mesh file, in the file's byte order; every
// read is bounded by the `end` it is given and fails rather than run past it.
class MeshReader {
public:
    MeshReader(const char* data, std::size_t end, bool swap) : mData(data), mEnd(end), mSwap(swap) {}

    std::size_t pos() const { return mPos; }
    void seek(std::size_t pos) { mPos = pos; }
    std::size_t left(std::size_t end) const { return end > mPos ? end - mPos : 0; }

    bool bytes(void* out, std::size_t n, std::size_t end)
    {
        if (left(end) < n)
            return false;
        std::memcpy(out, mData + mPos, n);
        if (mSwap)
            std::reverse(static_cast<char*>(out), static_cast<char*>(out) + n);
        mPos += n;
        return true;
    }
    bool u16(std::uint16_t& v, std::size_t end) { return bytes(&v, 2, end); }
    bool u32(std::uint32_t& v, std::size_t end) { return bytes(&v, 4, end); }
    bool f32(float& v, std::size_t end) { return bytes(&v, 4, end); }
    bool boolean(bool& v, std::size_t end)
    {
        if (left(end) < 1)
            return false;
        v = mData[mPos++] != 0;
        return true;
    }
    bool skip(std::uint64_t n, std::size_t end)
    {
        if (left(end) < n)
            return false;
        mPos += static_cast<std::size_t>(n);
        return true;
    }
    // A string ended by a line break, which must come before `end`.
    bool string(std::string& s, std::size_t end)
    {
        const std::size_t limit = std::min(end, mPos + kMaxString);
        for (std::size_t i = mPos; i < limit; ++i) {
            // The engine reads a string as C text: it would not stop at a
            // line end after a NUL byte, and read on into what follows.
            if (mData[i] == '\0')
                return false;
            if (mData[i] == '\n') {
                s.assign(mData + mPos, i - mPos);
                mPos = i + 1;
                return true;
            }
        }
        return false;
    }

    std::size_t end() const { return mEnd; }

private:
    const char* mData;
    std::size_t mEnd;
    bool mSwap;
    std::size_t mPos = 0;
};

} // namespace meshcheck
} // namespace Reda
