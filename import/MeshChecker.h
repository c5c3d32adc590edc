#pragma once

#include "import/MeshReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Reda {
namespace meshcheck {

// Walks the chunks of a mesh file and checks the content of each against
// what the file itself declared (counts, versions, targets); the first fault
// found is the reason given.
class MeshChecker {
public:
    MeshChecker(const char* data, std::size_t size, bool swap) : r(data, size, swap) {}

    bool run(std::string& why);

private:
    bool fail(const std::string& what)
    {
        if (mWhy.empty())
            mWhy = what;
        return false;
    }
    // The chunk header at the reader's position; its length must lie inside `parentEnd`.
    bool chunk(MeshChunk& c, std::size_t parentEnd);
    // The engine reads a chunk by its content, not by its length: what it
    // read must fill the chunk exactly, or it would take what follows for
    // the next chunk header.
    bool ended(const MeshChunk& c)
    {
        if (r.pos() != c.end)
            return fail("chunk length differs from its content");
        return true;
    }
    // A chunk that holds one string and nothing else.
    bool stringChunk(const MeshChunk& c)
    {
        std::string s;
        if (!r.string(s, c.end))
            return fail("string cut short");
        return ended(c);
    }
    bool nameTable(const MeshChunk& c);
    bool textureAlias(const MeshChunk& c);
    bool boneAssignment(const MeshChunk& c, std::uint32_t vertices);
    bool mesh(const MeshChunk& c);
    bool subMesh(const MeshChunk& c);
    bool geometry(const MeshChunk& c, std::uint32_t& vertexCount);
    bool bounds(const MeshChunk& c);
    bool edgeLists(const MeshChunk& c);

    MeshReader r;
    std::string mWhy;
    std::uint32_t mSharedVertices = 0;
    bool mHasShared = false;
    std::size_t mSubMeshes = 0;
    std::vector<std::uint32_t> mSubMeshVertices; // vertex count each submesh uses
    bool mOldEdges = false; // before v1.40 edge lists do not say whether they are closed
    bool mLodStrategy = false; // from v1.41 a level of detail names its strategy
    unsigned mLodLevels = 1;   // levels of detail, the full mesh included
    std::vector<bool> mEdgeListOf; // levels of detail that have an edge list
    bool mSharedLodBuffers = false;
    bool mNormalsFlag = false; // from v1.8 poses and morph frames say whether they hold normals
    std::size_t mPoses = 0; // from v1.100 levels of detail may share index buffers
    bool lod(const MeshChunk& c);
    bool ownLodLevels(const MeshChunk& c);
    bool sharedLodLevels(const MeshChunk& c);
    bool animations(const MeshChunk& c);
    bool track(const MeshChunk& c);
    std::uint32_t targetVertices(unsigned target) const;
    bool poses(const MeshChunk& c);
    bool extremes(const MeshChunk& c);
    // True when `target` (0 the shared geometry, else submesh target - 1) exists.
    bool knownTarget(unsigned target) const
    {
        return target == 0 ? mHasShared : target <= mSubMeshes;
    }
};

} // namespace meshcheck
} // namespace Reda
