// The optional parts of a mesh: edge lists, levels of detail, poses,
// animations and submesh extremes.
#include "import/MeshChecker.h"

#include <algorithm>
#include <cmath>

namespace Reda {
namespace meshcheck {

bool MeshChecker::edgeLists(const MeshChunk& c)
{
    // Each child is the edge list of one level of detail: a 0xB100 chunk holding its level index
    // and a manual flag.
    while (r.pos() < c.end) {
        MeshChunk lod;
        if (!chunk(lod, c.end))
            return false;
        if (lod.id != 0xB100)
            return fail("unknown chunk in edge lists");
        std::uint16_t index = 0;
        bool manual = false;
        if (!r.u16(index, lod.end) || !r.boolean(manual, lod.end))
            return fail("edge list cut short");
        // mLodLevels comes from a level of detail chunk read before this one, or is 1 otherwise.
        // Without such a chunk, only level 0 passes.
        if (index >= mLodLevels)
            return fail("edge list of a level of detail that is not there");
        // The vector is sized on first use to the level count. It marks the levels that already
        // have an edge list, so a second list for the same level is refused.
        if (mEdgeListOf.size() < mLodLevels)
            mEdgeListOf.resize(mLodLevels, false);
        if (mEdgeListOf[index])
            return fail("two edge lists for one level of detail");
        mEdgeListOf[index] = true;
        // A manual level carries nothing more, so the chunk must end right after its flag.
        if (!manual) {
            bool closed = false;
            std::uint32_t triangles = 0, groups = 0;
            // The closed flag exists only from v1.40 on. mOldEdges files go straight to the
            // triangle and group counts.
            if ((!mOldEdges && !r.boolean(closed, lod.end)) || !r.u32(triangles, lod.end) || !r.u32(groups, lod.end))
                return fail("edge list cut short");
            // Each triangle: index set, vertex set, 3 + 3 vertex indices and a 4-float normal.
            const std::size_t sets = mSubMeshes + (mHasShared ? 1 : 0);
            // Each triangle takes 8 four-byte indices and a 4-float normal, 48 bytes in all.
            // Checking the whole count up front, in 64 bits, lets the loop below read without
            // testing each result. Example: 1000 triangles need 48000 bytes left.
            if (std::uint64_t(triangles) * (8 * 4 + 4 * 4) > r.left(lod.end))
                return fail("edge list triangles past their chunk");
            // This is the total vertex count of all geometries, summed in 64 bits so that many
            // 32-bit counts cannot wrap.
            std::uint64_t allVertices = mHasShared ? mSharedVertices : 0;
            for (std::uint32_t v : mSubMeshVertices)
                allVertices += v;
            // indexSet must name a submesh, and vertexSet must name one of the sets counted above.
            // In old files vertexSet must also be below the group count.
            for (std::uint32_t t = 0; t < triangles; ++t) {
                std::uint32_t indexSet = 0, vertexSet = 0, vertex[6] = {};
                r.u32(indexSet, lod.end);
                r.u32(vertexSet, lod.end);
                for (std::uint32_t& v : vertex)
                    r.u32(v, lod.end);
                // Older files sort triangles into groups by vertex set.
                if (indexSet >= mSubMeshes || vertexSet >= sets || (mOldEdges && vertexSet >= groups))
                    return fail("edge list triangle of a set that is not there");
                // Vertex set 0 is the shared geometry when there is one, else the first submesh.
                const std::uint32_t inSet = mHasShared
                    ? (vertexSet == 0 ? mSharedVertices : mSubMeshVertices[vertexSet - 1])
                    : mSubMeshVertices[vertexSet];
                // The first three indices must lie inside the triangle's own vertex set. The last
                // three are checked only against the total of all geometries. Example: with shared
                // 50 and submeshes of 30 and 20, set 1 allows indices up to 29 and the total
                // allows up to 99.
                for (int k = 0; k < 3; ++k)
                    if (vertex[k] >= inSet || vertex[k + 3] >= allVertices)
                        return fail("edge list triangle of a vertex that is not there");
                r.skip(4 * 4, lod.end);
            }
            // Each group needs at least a header and 16 bytes, so an impossible group count is
            // refused before the loop.
            if (std::uint64_t(groups) * (kChunkHeader + 16) > r.left(lod.end))
                return fail("edge groups past their chunk");
            for (std::uint32_t g = 0; g < groups; ++g) {
                MeshChunk group;
                if (!chunk(group, lod.end) || group.id != 0xB110)
                    return fail("edge group missing");
                // vertex set, [first triangle, triangle count,] edge count
                std::uint32_t head[4] = {};
                // Old groups hold only the vertex set and the edge count. Moving the count into
                // head[3] and zeroing the triangle range lets both forms share the checks below.
                const int fields = mOldEdges ? 2 : 4;
                for (int f = 0; f < fields; ++f)
                    if (!r.u32(head[f], group.end))
                        return fail("edge group cut short");
                if (mOldEdges)
                    head[3] = head[1], head[1] = head[2] = 0;
                // The group's triangle range, first plus count, must stay inside the list's
                // triangle count; the sum is taken in 64 bits.
                if (std::uint64_t(head[1]) + head[2] > triangles)
                    return fail("edge group outside its triangles");
                // Vertex set 0 is the shared geometry when there is one, else the first submesh.
                if (head[0] > 0xFFFF || head[0] >= mSubMeshes + (mHasShared ? 1 : 0))
                    return fail("edge group of a vertex set that is not there");
                // Each edge takes 6 four-byte values and one byte, 25 bytes in all. Checking the
                // whole count first keeps the unchecked reads in the loop inside the group.
                if (std::uint64_t(head[3]) * (6 * 4 + 1) > r.left(group.end))
                    return fail("edges past their chunk");
                for (std::uint32_t e = 0; e < head[3]; ++e) {
                    std::uint32_t tri[2] = {};
                    r.u32(tri[0], group.end);
                    r.u32(tri[1], group.end);
                    // The first triangle must exist. The second must exist too, unless it is
                    // 0xFFFFFFFF, which is let through.
                    if (tri[0] >= triangles || (tri[1] >= triangles && tri[1] != 0xFFFFFFFFu))
                        return fail("edge of a triangle that is not there");
                    // The remaining 17 bytes of the edge are skipped unread.
                    r.skip(4 * 4 + 1, group.end);
                }
                if (!ended(group))
                    return false;
            }
        }
        if (!ended(lod))
            return false;
    }
    return true;
}

bool MeshChecker::lod(const MeshChunk& c)
{
    std::string strategy;
    std::uint16_t levels = 0;
    // The strategy name is present only from v1.41 on; older files start with the level count.
    if ((mLodStrategy && !r.string(strategy, c.end)) || !r.u16(levels, c.end))
        return fail("level of detail cut short");
    // levels includes the full mesh, so levels - 1 level chunks follow, each at least a header
    // long. Zero levels, or more levels than the chunk could hold, are refused before mLodLevels
    // is set. Example: 3 levels need room for 2 headers.
    if (levels == 0 || std::uint64_t(levels - 1) * kChunkHeader > c.end - c.start)
        return fail("more levels of detail than their chunk holds");
    mLodLevels = levels;
    // The version decides the layout. In either layout, the level chunks must fill the chunk
    // exactly.
    return (mSharedLodBuffers ? sharedLodLevels(c) : ownLodLevels(c)) && ended(c);
}

// Up to v1.8: a manual flag, then per level a usage chunk holding either the
// name of the mesh to use or one index list per submesh.
bool MeshChecker::ownLodLevels(const MeshChunk& c)
{
    bool manual = false;
    if (!r.boolean(manual, c.end))
        return fail("level of detail cut short");
    // Level 0 is the full mesh itself, so usage chunks start at level 1.
    for (unsigned level = 1; level < mLodLevels; ++level) {
        MeshChunk usage;
        float value = 0;
        if (!chunk(usage, c.end) || usage.id != 0x8100 || !r.f32(value, usage.end) || !std::isfinite(value))
            return fail("level of detail usage missing");
        if (manual) {
            MeshChunk name;
            // stringChunk() also requires the name to fill its chunk. If it fails, its own reason
            // is the one kept.
            if (!chunk(name, usage.end) || name.id != 0x8110 || !stringChunk(name))
                return fail("manual level of detail without a mesh");
        } else {
            // Each level holds one index list per submesh counted so far. Each list is skipped by
            // its count and width, computed in 64 bits.
            for (std::size_t sub = 0; sub < mSubMeshes; ++sub) {
                MeshChunk list;
                std::uint32_t count = 0;
                bool wide = false;
                if (!chunk(list, usage.end) || list.id != 0x8120 || !r.u32(count, list.end)
                    || !r.boolean(wide, list.end) || !r.skip(std::uint64_t(count) * (wide ? 4 : 2), list.end))
                    return fail("level of detail index list missing or past its chunk");
                if (!ended(list))
                    return false;
            }
        }
        if (!ended(usage))
            return false;
    }
    return true;
}

// From v1.100: per level one chunk, manual (a mesh name) or generated, where
// each submesh either brings its own index buffer or uses part of the buffer
// of an earlier level.
bool MeshChecker::sharedLodLevels(const MeshChunk& c)
{
    // The index count of the buffer each submesh brought at each level (0: none).
    std::vector<std::vector<std::uint32_t>> buffers(mSubMeshes, std::vector<std::uint32_t>(mLodLevels, 0));
    for (unsigned level = 1; level < mLodLevels; ++level) {
        MeshChunk usage;
        float value = 0;
        if (!chunk(usage, c.end) || !r.f32(value, usage.end) || !std::isfinite(value))
            return fail("level of detail missing");
        // 0x8110 is a manual level holding one mesh name. 0x8120 is a generated level holding a
        // count, a start and a buffer for each submesh.
        if (usage.id == 0x8110) {
            std::string mesh;
            if (!r.string(mesh, usage.end))
                return fail("manual level of detail without a mesh");
        } else if (usage.id == 0x8120) {
            for (std::size_t sub = 0; sub < mSubMeshes; ++sub) {
                std::uint32_t count = 0, start = 0, buffer = 0;
                if (!r.u32(count, usage.end) || !r.u32(start, usage.end) || !r.u32(buffer, usage.end))
                    return fail("level of detail cut short");
                std::uint32_t size = 0;
                // 0xFFFFFFFF means the submesh brings its own buffer at this level. Its index
                // count is recorded so that later levels can use it.
                if (buffer == 0xFFFFFFFFu) {
                    bool wide = false;
                    if (!r.boolean(wide, usage.end) || !r.u32(size, usage.end)
                        || !r.skip(std::uint64_t(size) * (wide ? 4 : 2), usage.end))
                        return fail("level of detail indices past their chunk");
                    buffers[sub][level] = size;
                } else {
                    // Otherwise buffer names an earlier level, from 1 to level - 1, where this
                    // same submesh brought a buffer. Example: at level 3, buffer 2 passes only
                    // when buffers[sub][2] is non-zero.
                    if (buffer == 0 || buffer >= level || buffers[sub][buffer] == 0)
                        return fail("level of detail uses an index buffer that is not there");
                    size = buffers[sub][buffer];
                }
                // The used range must lie inside that buffer, computed in 64 bits. Example: size
                // 300, start 200 and count 150 reach 350 and fail.
                if (std::uint64_t(start) + count > size)
                    return fail("level of detail indices outside their buffer");
            }
        } else {
            return fail("unknown chunk in a level of detail");
        }
        if (!ended(usage))
            return false;
    }
    return true;
}

// The vertex count of a target (0 the shared geometry, else submesh target - 1).
std::uint32_t MeshChecker::targetVertices(unsigned target) const
{
    // Callers check knownTarget() first, which keeps target - 1 below the number of entries pushed
    // into mSubMeshVertices.
    return target == 0 ? mSharedVertices : mSubMeshVertices[target - 1];
}

bool MeshChecker::poses(const MeshChunk& c)
{
    while (r.pos() < c.end) {
        MeshChunk pose;
        if (!chunk(pose, c.end))
            return false;
        if (pose.id != 0xC100)
            return fail("unknown chunk in poses");
        std::string name;
        std::uint16_t target = 0;
        bool normals = false;
        // The normals flag exists only from v1.8 on; in older files a pose never has normals.
        if (!r.string(name, pose.end) || !r.u16(target, pose.end) || (mNormalsFlag && !r.boolean(normals, pose.end)))
            return fail("pose cut short");
        if (!knownTarget(target))
            return fail("pose of a geometry that is not there");
        // Each moved vertex is a 0xC111 chunk with an index into the target, followed by 3 floats,
        // or 6 with normals.
        while (r.pos() < pose.end) {
            MeshChunk vertex;
            std::uint32_t index = 0;
            if (!chunk(vertex, pose.end) || vertex.id != 0xC111 || !r.u32(index, vertex.end))
                return fail("pose vertex cut short");
            if (index >= targetVertices(target))
                return fail("pose moves a vertex that is not there");
            for (int k = 0; k < (normals ? 6 : 3); ++k) {
                float x = 0;
                if (!r.f32(x, vertex.end))
                    return fail("pose vertex cut short");
            }
            if (!ended(vertex))
                return false;
        }
        // Pose references in animation tracks are checked against this count, so a track can refer
        // only to poses read before it.
        ++mPoses;
        if (!ended(pose))
            return false;
    }
    return true;
}

bool MeshChecker::animations(const MeshChunk& c)
{
    while (r.pos() < c.end) {
        MeshChunk animation;
        if (!chunk(animation, c.end))
            return false;
        if (animation.id != 0xD100)
            return fail("unknown chunk in animations");
        std::string name;
        float length = 0;
        // Each animation is a 0xD100 chunk with a name and a finite length, followed by base or
        // track children.
        if (!r.string(name, animation.end) || !r.f32(length, animation.end) || !std::isfinite(length))
            return fail("animation cut short");
        while (r.pos() < animation.end) {
            MeshChunk part;
            if (!chunk(part, animation.end))
                return false;
            if (part.id == 0xD105) {
                std::string base;
                float time = 0;
                if (!r.string(base, part.end) || !r.f32(time, part.end))
                    return fail("animation base cut short");
            } else if (part.id == 0xD110) {
                if (!track(part))
                    return false;
            } else {
                return fail("unknown chunk in an animation");
            }
            if (!ended(part))
                return false;
        }
        if (!ended(animation))
            return false;
    }
    return true;
}

// One animation track: morph frames (every vertex of the target, moved) or
// pose frames (references to poses).
bool MeshChecker::track(const MeshChunk& c)
{
    std::uint16_t type = 0, target = 0;
    if (!r.u16(type, c.end) || !r.u16(target, c.end))
        return fail("animation track cut short");
    // Type 1 holds morph frames and type 2 holds pose frames. The target must be a geometry that
    // has already been read.
    if ((type != 1 && type != 2) || !knownTarget(target))
        return fail("animation track of a geometry that is not there");
    while (r.pos() < c.end) {
        MeshChunk frame;
        float time = 0;
        if (!chunk(frame, c.end) || !r.f32(time, frame.end) || !std::isfinite(time))
            return fail("animation frame cut short");
        if (type == 1 && frame.id == 0xD111) {
            bool normals = false;
            if (mNormalsFlag && !r.boolean(normals, frame.end))
                return fail("animation frame cut short");
            // A morph frame must hold 3 floats for every target vertex, or 6 with normals, and
            // ended() then forbids extra bytes. Example: 100 vertices without normals need exactly
            // 1200 bytes.
            if (!r.skip(std::uint64_t(targetVertices(target)) * (normals ? 6 : 3) * 4, frame.end))
                return fail("morph frame shorter than its geometry");
        } else if (type == 2 && frame.id == 0xD112) {
            // Each pose reference is a 0xD113 chunk that names a pose by index and gives an
            // influence.
            while (r.pos() < frame.end) {
                MeshChunk ref;
                std::uint16_t pose = 0;
                float influence = 0;
                if (!chunk(ref, frame.end) || ref.id != 0xD113 || !r.u16(pose, ref.end) || !r.f32(influence, ref.end))
                    return fail("pose reference cut short");
                // Only poses read earlier count, because mPoses grows while poses() runs.
                if (pose >= mPoses)
                    return fail("reference to a pose that is not there");
                if (!ended(ref))
                    return false;
            }
        } else {
            return fail("unknown chunk in an animation track");
        }
        if (!ended(frame))
            return false;
    }
    return true;
}

bool MeshChecker::extremes(const MeshChunk& c)
{
    std::uint16_t subMesh = 0;
    // The submesh must exist among those counted so far.
    if (!r.u16(subMesh, c.end) || subMesh >= mSubMeshes)
        return fail("extremes of a submesh that is not there");
    // The rest of the chunk must split into 12-byte points of three floats each. Their values are
    // not inspected.
    if ((c.end - r.pos()) % 12 != 0)
        return fail("extremes are not points");
    r.seek(c.end);
    return true;
}

} // namespace meshcheck
} // namespace Reda
