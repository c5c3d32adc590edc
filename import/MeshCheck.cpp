#include "import/MeshCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Reda {

namespace {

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

// The engine's size in bytes of each vertex element type.
unsigned elementSize(unsigned type)
{
    static const unsigned sizes[kLastElementType + 1] = {
        4, 8, 12, 16, 4,        // float1..4, colour
        2, 4, 6, 8, 4, 4, 4,    // short1..4, ubyte4, colour argb, abgr
        8, 16, 24, 32,          // double1..4
        2, 4, 6, 8,             // ushort1..4
        4, 8, 12, 16,           // int1..4
        4, 8, 12, 16,           // uint1..4
        4, 4, 4, 4, 8, 4, 8,    // byte4, byte4 norm, ubyte4 norm, short2/4 norm, ushort2/4 norm
    };
    return sizes[type];
}

// A reader over [pos, end) of the file, in the file's byte order.
class Reader {
public:
    Reader(const char* data, std::size_t end, bool swap) : mData(data), mEnd(end), mSwap(swap) {}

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

struct Chunk {
    std::uint16_t id = 0;
    std::size_t start = 0; // of the header
    std::size_t end = 0;   // one past the chunk
};

class Checker {
public:
    Checker(const char* data, std::size_t size, bool swap) : r(data, size, swap) {}

    bool run(std::string& why);

private:
    bool fail(const std::string& what)
    {
        if (mWhy.empty())
            mWhy = what;
        return false;
    }
    // The chunk header at the reader's position; its length must lie inside `parentEnd`.
    bool chunk(Chunk& c, std::size_t parentEnd);
    // The engine reads a chunk by its content, not by its length: what it
    // read must fill the chunk exactly, or it would take what follows for
    // the next chunk header.
    bool ended(const Chunk& c)
    {
        if (r.pos() != c.end)
            return fail("chunk length differs from its content");
        return true;
    }
    // A chunk that holds one string and nothing else.
    bool stringChunk(const Chunk& c)
    {
        std::string s;
        if (!r.string(s, c.end))
            return fail("string cut short");
        return ended(c);
    }
    bool nameTable(const Chunk& c);
    bool textureAlias(const Chunk& c);
    bool boneAssignment(const Chunk& c, std::uint32_t vertices);
    bool mesh(const Chunk& c);
    bool subMesh(const Chunk& c);
    bool geometry(const Chunk& c, std::uint32_t& vertexCount);
    bool bounds(const Chunk& c);
    bool edgeLists(const Chunk& c);

    Reader r;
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
    bool lod(const Chunk& c);
    bool ownLodLevels(const Chunk& c);
    bool sharedLodLevels(const Chunk& c);
    bool animations(const Chunk& c);
    bool track(const Chunk& c);
    std::uint32_t targetVertices(unsigned target) const;
    bool poses(const Chunk& c);
    bool extremes(const Chunk& c);
    // True when `target` (0 the shared geometry, else submesh target - 1) exists.
    bool knownTarget(unsigned target) const
    {
        return target == 0 ? mHasShared : target <= mSubMeshes;
    }
};

bool Checker::chunk(Chunk& c, std::size_t parentEnd)
{
    c.start = r.pos();
    std::uint32_t length = 0;
    if (!r.u16(c.id, parentEnd) || !r.u32(length, parentEnd))
        return fail("chunk header cut short");
    if (length < kChunkHeader || length > parentEnd - c.start)
        return fail("chunk length outside its parent or the file");
    c.end = c.start + length;
    return true;
}

bool Checker::run(std::string& why)
{
    std::uint16_t header = 0;
    std::string version;
    r.u16(header, r.end());
    if (header != kHeader || !r.string(version, r.end()))
        return why = "not a mesh file", false;
    // Older versions keep vertices in another form and are not taken.
    static const char* const known[] = {"[MeshSerializer_v1.100]", "[MeshSerializer_v1.8]",
                                        "[MeshSerializer_v1.41]", "[MeshSerializer_v1.40]",
                                        "[MeshSerializer_v1.30]"};
    bool ok = false;
    for (const char* k : known)
        ok = ok || version == k;
    if (!ok)
        return why = "unknown mesh version", false;
    const bool modern = version == "[MeshSerializer_v1.100]" || version == "[MeshSerializer_v1.8]";
    mOldEdges = !modern && version < "[MeshSerializer_v1.40]";
    mLodStrategy = modern || version == "[MeshSerializer_v1.41]";
    mSharedLodBuffers = version == "[MeshSerializer_v1.100]";
    mNormalsFlag = modern;
    // One mesh that fills the rest of the file.
    Chunk c;
    if (chunk(c, r.end())) {
        if (c.id != kMesh)
            fail("no mesh in the file");
        else if (c.end != r.end())
            fail("data after the mesh");
        else
            mesh(c);
    }
    why = mWhy;
    return mWhy.empty();
}

bool Checker::mesh(const Chunk& c)
{
    bool animated = false;
    if (!r.boolean(animated, c.end))
        return fail("mesh chunk cut short");
    while (r.pos() < c.end) {
        Chunk sub;
        if (!chunk(sub, c.end))
            return false;
        switch (sub.id) {
        case kGeometry:
            if (mHasShared)
                return fail("shared geometry given twice");
            if (!geometry(sub, mSharedVertices))
                return false;
            mHasShared = true;
            break;
        case kSubMesh:
            if (!subMesh(sub))
                return false;
            break;
        case kBounds:
            if (!bounds(sub))
                return false;
            break;
        case kEdgeLists:
            if (!edgeLists(sub))
                return false;
            break;
        case kMeshBoneAssignment:
            if (!mHasShared || !boneAssignment(sub, mSharedVertices))
                return fail("bone assignment outside the shared geometry");
            break;
        case kLodLevel:
            if (!lod(sub))
                return false;
            break;
        case kPoses:
            if (!poses(sub))
                return false;
            break;
        case kAnimations:
            if (!animations(sub))
                return false;
            break;
        case kExtremes:
            if (!extremes(sub))
                return false;
            break;
        case kSubMeshNameTable:
            if (!nameTable(sub))
                return false;
            break;
        case kSkeletonLink:
            if (!stringChunk(sub))
                return false;
            break;
        default:
            return fail("unknown chunk in a mesh");
        }
        if (!ended(sub))
            return false;
    }
    return ended(c);
}

bool Checker::subMesh(const Chunk& c)
{
    std::string material;
    bool shared = false;
    std::uint32_t indexCount = 0;
    bool wide = false;
    if (!r.string(material, c.end) || !r.boolean(shared, c.end) || !r.u32(indexCount, c.end)
        || !r.boolean(wide, c.end))
        return fail("submesh cut short");
    if (!r.skip(std::uint64_t(indexCount) * (wide ? 4 : 2), c.end))
        return fail("submesh indices past its chunk");
    if (shared && !mHasShared)
        return fail("submesh uses shared geometry that is not there");
    ++mSubMeshes;
    mSubMeshVertices.push_back(shared ? mSharedVertices : 0);
    bool ownGeometry = false;
    while (r.pos() < c.end) {
        Chunk sub;
        if (!chunk(sub, c.end))
            return false;
        switch (sub.id) {
        case kGeometry: {
            std::uint32_t vertices = 0;
            if (shared || ownGeometry)
                return fail("submesh geometry not expected");
            if (!geometry(sub, vertices))
                return false;
            ownGeometry = true;
            mSubMeshVertices.back() = vertices;
            break;
        }
        case kSubMeshOperation: {
            std::uint16_t op = 0;
            if (!r.u16(op, sub.end) || op < 1 || op > 6)
                return fail("unknown submesh operation");
            break;
        }
        case kSubMeshBoneAssignment:
            if (!boneAssignment(sub, mSubMeshVertices.back()))
                return false;
            break;
        case kSubMeshTextureAlias:
            if (!textureAlias(sub))
                return false;
            break;
        default:
            return fail("unknown chunk in a submesh");
        }
        if (!ended(sub))
            return false;
    }
    if (!shared && !ownGeometry)
        return fail("submesh without geometry");
    return true;
}

bool Checker::geometry(const Chunk& c, std::uint32_t& vertexCount)
{
    if (!r.u32(vertexCount, c.end))
        return fail("geometry cut short");
    struct Element {
        unsigned source, type, offset;
    };
    std::vector<Element> elements;
    std::vector<unsigned> bound;
    bool declared = false;
    while (r.pos() < c.end) {
        Chunk sub;
        if (!chunk(sub, c.end))
            return false;
        if (sub.id == kVertexDeclaration) {
            if (declared)
                return fail("vertex declaration given twice");
            declared = true;
            while (r.pos() < sub.end) {
                Chunk el;
                if (!chunk(el, sub.end))
                    return false;
                if (el.id != kVertexElement)
                    return fail("unknown chunk in a vertex declaration");
                std::uint16_t v[5] = {};
                for (std::uint16_t& x : v)
                    if (!r.u16(x, el.end))
                        return fail("vertex element cut short");
                if (v[1] > kLastElementType || v[2] < 1 || v[2] > kLastSemantic)
                    return fail("unknown vertex element type or semantic");
                elements.push_back({v[0], v[1], v[3]});
                if (!ended(el))
                    return false;
            }
        } else if (sub.id == kVertexBuffer) {
            std::uint16_t bindIndex = 0, vertexSize = 0;
            if (!r.u16(bindIndex, sub.end) || !r.u16(vertexSize, sub.end))
                return fail("vertex buffer cut short");
            if (!declared)
                return fail("vertex buffer before its declaration");
            for (unsigned b : bound)
                if (b == bindIndex)
                    return fail("vertex buffer bound twice");
            bound.push_back(bindIndex);
            unsigned declaredSize = 0;
            for (const Element& e : elements) {
                if (e.source != bindIndex)
                    continue;
                if (e.offset + elementSize(e.type) > vertexSize)
                    return fail("vertex element past its vertex");
                declaredSize = std::max(declaredSize, e.offset + elementSize(e.type));
            }
            if (declaredSize == 0 || vertexSize != declaredSize)
                return fail("vertex size differs from its declaration");
            Chunk data;
            if (!chunk(data, sub.end) || data.id != kVertexBufferData)
                return fail("vertex buffer without data");
            if (std::uint64_t(vertexCount) * vertexSize != data.end - data.start - kChunkHeader)
                return fail("vertex data differs from the vertex count");
            r.seek(data.end);
        } else {
            return fail("unknown chunk in a geometry");
        }
        if (!ended(sub))
            return false;
    }
    for (const Element& e : elements) {
        bool hasBuffer = false;
        for (unsigned b : bound)
            hasBuffer = hasBuffer || b == e.source;
        if (!hasBuffer)
            return fail("vertex element without a buffer");
    }
    return true;
}

bool Checker::bounds(const Chunk& c)
{
    float v[7] = {};
    for (float& x : v)
        if (!r.f32(x, c.end))
            return fail("bounds cut short");
    for (float x : v)
        if (!std::isfinite(x))
            return fail("bounds not finite");
    if (v[0] > v[3] || v[1] > v[4] || v[2] > v[5] || v[6] < 0)
        return fail("bounds not a box");
    return true;
}

bool Checker::boneAssignment(const Chunk& c, std::uint32_t vertices)
{
    std::uint32_t vertex = 0;
    std::uint16_t bone = 0;
    float weight = 0;
    if (!r.u32(vertex, c.end) || !r.u16(bone, c.end) || !r.f32(weight, c.end))
        return fail("bone assignment cut short");
    if (vertex >= vertices || !std::isfinite(weight))
        return fail("bone assignment of a vertex that is not there");
    return true;
}

bool Checker::nameTable(const Chunk& c)
{
    while (r.pos() < c.end) {
        Chunk element;
        std::uint16_t index = 0;
        std::string name;
        if (!chunk(element, c.end) || element.id != 0xA100 || !r.u16(index, element.end)
            || !r.string(name, element.end))
            return fail("submesh name cut short");
        if (index >= mSubMeshes)
            return fail("name of a submesh that is not there");
        if (!ended(element))
            return false;
    }
    return true;
}

bool Checker::textureAlias(const Chunk& c)
{
    std::string alias, texture;
    if (!r.string(alias, c.end) || !r.string(texture, c.end))
        return fail("texture alias cut short");
    return true;
}

bool Checker::edgeLists(const Chunk& c)
{
    while (r.pos() < c.end) {
        Chunk lod;
        if (!chunk(lod, c.end))
            return false;
        if (lod.id != 0xB100)
            return fail("unknown chunk in edge lists");
        std::uint16_t index = 0;
        bool manual = false;
        if (!r.u16(index, lod.end) || !r.boolean(manual, lod.end))
            return fail("edge list cut short");
        if (index >= mLodLevels)
            return fail("edge list of a level of detail that is not there");
        if (mEdgeListOf.size() < mLodLevels)
            mEdgeListOf.resize(mLodLevels, false);
        if (mEdgeListOf[index])
            return fail("two edge lists for one level of detail");
        mEdgeListOf[index] = true;
        if (!manual) {
            bool closed = false;
            std::uint32_t triangles = 0, groups = 0;
            if ((!mOldEdges && !r.boolean(closed, lod.end)) || !r.u32(triangles, lod.end) || !r.u32(groups, lod.end))
                return fail("edge list cut short");
            // Each triangle: index set, vertex set, 3 + 3 vertex indices and a 4-float normal.
            const std::size_t sets = mSubMeshes + (mHasShared ? 1 : 0);
            if (std::uint64_t(triangles) * (8 * 4 + 4 * 4) > r.left(lod.end))
                return fail("edge list triangles past their chunk");
            std::uint64_t allVertices = mHasShared ? mSharedVertices : 0;
            for (std::uint32_t v : mSubMeshVertices)
                allVertices += v;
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
                for (int k = 0; k < 3; ++k)
                    if (vertex[k] >= inSet || vertex[k + 3] >= allVertices)
                        return fail("edge list triangle of a vertex that is not there");
                r.skip(4 * 4, lod.end);
            }
            if (std::uint64_t(groups) * (kChunkHeader + 16) > r.left(lod.end))
                return fail("edge groups past their chunk");
            for (std::uint32_t g = 0; g < groups; ++g) {
                Chunk group;
                if (!chunk(group, lod.end) || group.id != 0xB110)
                    return fail("edge group missing");
                // vertex set, [first triangle, triangle count,] edge count
                std::uint32_t head[4] = {};
                const int fields = mOldEdges ? 2 : 4;
                for (int f = 0; f < fields; ++f)
                    if (!r.u32(head[f], group.end))
                        return fail("edge group cut short");
                if (mOldEdges)
                    head[3] = head[1], head[1] = head[2] = 0;
                if (std::uint64_t(head[1]) + head[2] > triangles)
                    return fail("edge group outside its triangles");
                // Vertex set 0 is the shared geometry when there is one, else the first submesh.
                if (head[0] > 0xFFFF || head[0] >= mSubMeshes + (mHasShared ? 1 : 0))
                    return fail("edge group of a vertex set that is not there");
                if (std::uint64_t(head[3]) * (6 * 4 + 1) > r.left(group.end))
                    return fail("edges past their chunk");
                for (std::uint32_t e = 0; e < head[3]; ++e) {
                    std::uint32_t tri[2] = {};
                    r.u32(tri[0], group.end);
                    r.u32(tri[1], group.end);
                    if (tri[0] >= triangles || (tri[1] >= triangles && tri[1] != 0xFFFFFFFFu))
                        return fail("edge of a triangle that is not there");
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

bool Checker::lod(const Chunk& c)
{
    std::string strategy;
    std::uint16_t levels = 0;
    if ((mLodStrategy && !r.string(strategy, c.end)) || !r.u16(levels, c.end))
        return fail("level of detail cut short");
    if (levels == 0 || std::uint64_t(levels - 1) * kChunkHeader > c.end - c.start)
        return fail("more levels of detail than their chunk holds");
    mLodLevels = levels;
    return (mSharedLodBuffers ? sharedLodLevels(c) : ownLodLevels(c)) && ended(c);
}

// Up to v1.8: a manual flag, then per level a usage chunk holding either the
// name of the mesh to use or one index list per submesh.
bool Checker::ownLodLevels(const Chunk& c)
{
    bool manual = false;
    if (!r.boolean(manual, c.end))
        return fail("level of detail cut short");
    for (unsigned level = 1; level < mLodLevels; ++level) {
        Chunk usage;
        float value = 0;
        if (!chunk(usage, c.end) || usage.id != 0x8100 || !r.f32(value, usage.end) || !std::isfinite(value))
            return fail("level of detail usage missing");
        if (manual) {
            Chunk name;
            if (!chunk(name, usage.end) || name.id != 0x8110 || !stringChunk(name))
                return fail("manual level of detail without a mesh");
        } else {
            for (std::size_t sub = 0; sub < mSubMeshes; ++sub) {
                Chunk list;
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
bool Checker::sharedLodLevels(const Chunk& c)
{
    // The index count of the buffer each submesh brought at each level (0: none).
    std::vector<std::vector<std::uint32_t>> buffers(mSubMeshes, std::vector<std::uint32_t>(mLodLevels, 0));
    for (unsigned level = 1; level < mLodLevels; ++level) {
        Chunk usage;
        float value = 0;
        if (!chunk(usage, c.end) || !r.f32(value, usage.end) || !std::isfinite(value))
            return fail("level of detail missing");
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
                if (buffer == 0xFFFFFFFFu) {
                    bool wide = false;
                    if (!r.boolean(wide, usage.end) || !r.u32(size, usage.end)
                        || !r.skip(std::uint64_t(size) * (wide ? 4 : 2), usage.end))
                        return fail("level of detail indices past their chunk");
                    buffers[sub][level] = size;
                } else {
                    if (buffer == 0 || buffer >= level || buffers[sub][buffer] == 0)
                        return fail("level of detail uses an index buffer that is not there");
                    size = buffers[sub][buffer];
                }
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
std::uint32_t Checker::targetVertices(unsigned target) const
{
    return target == 0 ? mSharedVertices : mSubMeshVertices[target - 1];
}

bool Checker::poses(const Chunk& c)
{
    while (r.pos() < c.end) {
        Chunk pose;
        if (!chunk(pose, c.end))
            return false;
        if (pose.id != 0xC100)
            return fail("unknown chunk in poses");
        std::string name;
        std::uint16_t target = 0;
        bool normals = false;
        if (!r.string(name, pose.end) || !r.u16(target, pose.end) || (mNormalsFlag && !r.boolean(normals, pose.end)))
            return fail("pose cut short");
        if (!knownTarget(target))
            return fail("pose of a geometry that is not there");
        while (r.pos() < pose.end) {
            Chunk vertex;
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
        ++mPoses;
        if (!ended(pose))
            return false;
    }
    return true;
}

bool Checker::animations(const Chunk& c)
{
    while (r.pos() < c.end) {
        Chunk animation;
        if (!chunk(animation, c.end))
            return false;
        if (animation.id != 0xD100)
            return fail("unknown chunk in animations");
        std::string name;
        float length = 0;
        if (!r.string(name, animation.end) || !r.f32(length, animation.end) || !std::isfinite(length))
            return fail("animation cut short");
        while (r.pos() < animation.end) {
            Chunk part;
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
bool Checker::track(const Chunk& c)
{
    std::uint16_t type = 0, target = 0;
    if (!r.u16(type, c.end) || !r.u16(target, c.end))
        return fail("animation track cut short");
    if ((type != 1 && type != 2) || !knownTarget(target))
        return fail("animation track of a geometry that is not there");
    while (r.pos() < c.end) {
        Chunk frame;
        float time = 0;
        if (!chunk(frame, c.end) || !r.f32(time, frame.end) || !std::isfinite(time))
            return fail("animation frame cut short");
        if (type == 1 && frame.id == 0xD111) {
            bool normals = false;
            if (mNormalsFlag && !r.boolean(normals, frame.end))
                return fail("animation frame cut short");
            if (!r.skip(std::uint64_t(targetVertices(target)) * (normals ? 6 : 3) * 4, frame.end))
                return fail("morph frame shorter than its geometry");
        } else if (type == 2 && frame.id == 0xD112) {
            while (r.pos() < frame.end) {
                Chunk ref;
                std::uint16_t pose = 0;
                float influence = 0;
                if (!chunk(ref, frame.end) || ref.id != 0xD113 || !r.u16(pose, ref.end) || !r.f32(influence, ref.end))
                    return fail("pose reference cut short");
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

bool Checker::extremes(const Chunk& c)
{
    std::uint16_t subMesh = 0;
    if (!r.u16(subMesh, c.end) || subMesh >= mSubMeshes)
        return fail("extremes of a submesh that is not there");
    if ((c.end - r.pos()) % 12 != 0)
        return fail("extremes are not points");
    r.seek(c.end);
    return true;
}

} // namespace

bool MeshCheck::check(const char* data, std::size_t size, std::string& why)
{
    why.clear();
    if (size < 2)
        return why = "not a mesh file", false;
    std::uint16_t first = 0;
    std::memcpy(&first, data, 2);
    const bool swap = first != kHeader;
    Checker checker(data, size, swap);
    return checker.run(why);
}

} // namespace Reda
