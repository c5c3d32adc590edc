/*
 * Checks the version string and the one mesh chunk of a file, then that mesh's core children:
 * shared and submesh geometry with vertex declarations and buffers, bounds, bone assignments,
 * submesh names and texture aliases. The other children go to the handlers in
 * MeshCheckerParts.cpp. Each handler reads only up to its chunk's end, and ended() then requires
 * that the chunk was used exactly. Counts gathered on the way (shared vertices, submeshes and
 * their vertex counts) limit every later chunk, so each chunk is checked only against what came
 * before it.
 */
#include "import/MeshChecker.h"

#include <algorithm>
#include <cmath>

namespace Reda {
namespace meshcheck {

namespace {

// The engine's size in bytes of each vertex element type.
unsigned elementSize(unsigned type)
{
    // The table is indexed by element type. geometry() refuses any type above kLastElementType
    // before calling here, so the index stays inside the table.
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

} // namespace

bool MeshChecker::chunk(MeshChunk& c, std::size_t parentEnd)
{
    c.start = r.pos();
    std::uint32_t length = 0;
    if (!r.u16(c.id, parentEnd) || !r.u32(length, parentEnd))
        return fail("chunk header cut short");
    // The length includes the header itself, so anything shorter is impossible. Comparing against
    // parentEnd - c.start instead of adding the length to the start keeps the sum from wrapping.
    // Example: start 100, parentEnd 150 and length 60 fail, since 60 > 50.
    if (length < kChunkHeader || length > parentEnd - c.start)
        return fail("chunk length outside its parent or the file");
    c.end = c.start + length;
    return true;
}

bool MeshChecker::run(std::string& why)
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
    // These flags steer later handlers. v1.41 and both modern versions name a level of detail
    // strategy. Only v1.100 shares index buffers between levels. Only the modern versions carry
    // the normals flag in poses and morph frames.
    const bool modern = version == "[MeshSerializer_v1.100]" || version == "[MeshSerializer_v1.8]";
    // This is a plain lexicographic string comparison. Among the older known versions only v1.30
    // sorts before v1.40, so only v1.30 gets edge lists without the closed flag.
    mOldEdges = !modern && version < "[MeshSerializer_v1.40]";
    mLodStrategy = modern || version == "[MeshSerializer_v1.41]";
    mSharedLodBuffers = version == "[MeshSerializer_v1.100]";
    mNormalsFlag = modern;
    // One mesh that fills the rest of the file.
    MeshChunk c;
    // The first chunk must be the mesh and must end exactly at the file's end. The results of
    // fail() and mesh() are not returned here, because mWhy already holds the first reason.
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

bool MeshChecker::mesh(const MeshChunk& c)
{
    bool animated = false;
    if (!r.boolean(animated, c.end))
        return fail("mesh chunk cut short");
    while (r.pos() < c.end) {
        MeshChunk sub;
        if (!chunk(sub, c.end))
            return false;
        switch (sub.id) {
        case kGeometry:
            // geometry() writes the vertex count straight into mSharedVertices through its
            // reference. Later submeshes, bone assignments, poses and edge lists are measured
            // against that count.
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
            // A bone assignment needs shared geometry that was read earlier. When boneAssignment()
            // itself fails, its own reason is the one kept, because fail() keeps only the first.
            if (!mHasShared || !boneAssignment(sub, mSharedVertices))
                return fail("bone assignment outside the shared geometry");
            break;
        // lod() sets mLodLevels, which edge lists read. An edge list chunk that comes before this
        // chunk is checked against the default of one level.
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
        // Names are checked against the submeshes counted so far.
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

bool MeshChecker::subMesh(const MeshChunk& c)
{
    std::string material;
    bool shared = false;
    std::uint32_t indexCount = 0;
    bool wide = false;
    if (!r.string(material, c.end) || !r.boolean(shared, c.end) || !r.u32(indexCount, c.end)
        || !r.boolean(wide, c.end))
        return fail("submesh cut short");
    // The indices are skipped, not read. The 64-bit product keeps a huge count from wrapping:
    // 0x40000000 wide indices ask for 4 GiB and fail against the chunk end.
    if (!r.skip(std::uint64_t(indexCount) * (wide ? 4 : 2), c.end))
        return fail("submesh indices past its chunk");
    if (shared && !mHasShared)
        return fail("submesh uses shared geometry that is not there");
    ++mSubMeshes;
    // The entry is pushed before the children, so bone assignments inside this submesh find a
    // vertex count. It starts as the shared count, or as 0 until the submesh's own geometry
    // replaces it.
    mSubMeshVertices.push_back(shared ? mSharedVertices : 0);
    bool ownGeometry = false;
    while (r.pos() < c.end) {
        MeshChunk sub;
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
            // The assignment is checked against this submesh's count. An assignment placed before
            // the submesh's own geometry therefore sees 0 vertices and fails.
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

bool MeshChecker::geometry(const MeshChunk& c, std::uint32_t& vertexCount)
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
        MeshChunk sub;
        if (!chunk(sub, c.end))
            return false;
        if (sub.id == kVertexDeclaration) {
            if (declared)
                return fail("vertex declaration given twice");
            declared = true;
            while (r.pos() < sub.end) {
                MeshChunk el;
                if (!chunk(el, sub.end))
                    return false;
                if (el.id != kVertexElement)
                    return fail("unknown chunk in a vertex declaration");
                // Five fields come in order: source, type, semantic, offset and a fifth that is
                // read but not checked. Only source, type and offset are kept for the size checks
                // below.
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
            // declaredSize becomes the furthest element end on this source, and the stated vertex
            // size must equal it exactly. Example: float3 elements at offsets 0 and 12 give 24, so
            // a size of 28 fails. A buffer that no element uses also fails, because it leaves 0.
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
            MeshChunk data;
            if (!chunk(data, sub.end) || data.id != kVertexBufferData)
                return fail("vertex buffer without data");
            // The data payload, which is the chunk length minus the header, must equal the vertex
            // count times the vertex size, computed in 64 bits. Example: 100 vertices of 24 bytes
            // need exactly 2400 bytes.
            if (std::uint64_t(vertexCount) * vertexSize != data.end - data.start - kChunkHeader)
                return fail("vertex data differs from the vertex count");
            r.seek(data.end);
        } else {
            return fail("unknown chunk in a geometry");
        }
        if (!ended(sub))
            return false;
    }
    // This runs after the loop, once every buffer is bound: the source of each declared element
    // needs a buffer.
    for (const Element& e : elements) {
        bool hasBuffer = false;
        for (unsigned b : bound)
            hasBuffer = hasBuffer || b == e.source;
        if (!hasBuffer)
            return fail("vertex element without a buffer");
    }
    return true;
}

bool MeshChecker::bounds(const MeshChunk& c)
{
    float v[7] = {};
    for (float& x : v)
        if (!r.f32(x, c.end))
            return fail("bounds cut short");
    for (float x : v)
        if (!std::isfinite(x))
            return fail("bounds not finite");
    // A flat box with equal corners passes. Only reversed corners or a negative seventh value
    // fail.
    if (v[0] > v[3] || v[1] > v[4] || v[2] > v[5] || v[6] < 0)
        return fail("bounds not a box");
    return true;
}

bool MeshChecker::boneAssignment(const MeshChunk& c, std::uint32_t vertices)
{
    std::uint32_t vertex = 0;
    std::uint16_t bone = 0;
    float weight = 0;
    if (!r.u32(vertex, c.end) || !r.u16(bone, c.end) || !r.f32(weight, c.end))
        return fail("bone assignment cut short");
    // vertex is an index into the geometry passed in, so a geometry with 0 vertices refuses every
    // assignment. The weight only has to be finite and may have any sign.
    if (vertex >= vertices || !std::isfinite(weight))
        return fail("bone assignment of a vertex that is not there");
    return true;
}

bool MeshChecker::nameTable(const MeshChunk& c)
{
    while (r.pos() < c.end) {
        MeshChunk element;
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

bool MeshChecker::textureAlias(const MeshChunk& c)
{
    std::string alias, texture;
    // Only the presence of the two strings is checked here. subMesh() then calls ended(), which
    // refuses trailing bytes.
    if (!r.string(alias, c.end) || !r.string(texture, c.end))
        return fail("texture alias cut short");
    return true;
}

} // namespace meshcheck
} // namespace Reda
