/*
 * Builds and restores one face of an edge box as a textured surface on top of CSurfaceMesh. The
 * constructor copies the face's positions and triangles and derives region 0 from them.
 * loadFromDesc instead takes every region from a stored record and builds the mesh at once, and
 * saveToDesc writes the regions back. containsPoints switches on the mode that prepareBounds sets.
 */
#include "house3d/CEdgeSubMesh.h"

#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "platform/tessel/SubMeshData.h"

#include <algorithm>
#include <cmath>

namespace HOUSE3D {

CEdgeSubMesh::CEdgeSubMesh(const std::string& edgeMeshName, int faceNumber, const std::vector<Vec3>& positions,
                           const std::vector<std::uint32_t>& indices)
{
    name_ = ObjectName::edgeSubMesh(edgeMeshName, faceNumber);
    vertices_ = positions;
    indices_ = indices;

    // The corners off the shared diagonal occur once in the index list.
    std::vector<int> uses(vertices_.size(), 0);
    // Indices past the position list are skipped. For a quad drawn as 0,1,2 and 0,2,3 the counts
    // are 2,1,2,1, so positions 1 and 3, two opposite corners, span the box.
    for (std::uint32_t i : indices_)
        if (i < uses.size())
            ++uses[i];
    bool any = false;
    Vec3 mn, mx;
    for (size_t v = 0; v < vertices_.size(); ++v) {
        if (uses[v] != 1)
            continue;
        const Vec3& p = vertices_[v];
        if (!any) {
            mn = mx = p;
            any = true;
        }
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
    // When no position is used exactly once, as with an empty index list, region 0 is left unset.
    if (any)
        regions_[0] = {mn, mx};
}

CEdgeSubMesh::CEdgeSubMesh() = default;

CEdgeSubMesh::~CEdgeSubMesh()
{
    removeEngineObjects();
}

void CEdgeSubMesh::prepareBounds()
{
    CSurfaceMesh::prepareBounds();
    const Vec3 e = max_ - min_;
    // A normal within 0.1 of straight up or down marks a top or bottom face, mode 1. Otherwise the
    // smaller of the x and z extents picks between modes 0 and 2; extents (2, 3, 0.1) give mode 0.
    if ((normal_.y >= 0.9f && normal_.y <= 1.1f) || (normal_.y >= -1.1f && normal_.y <= -0.9f))
        mode_ = 1;
    else
        mode_ = std::fabs(e.z) < std::fabs(e.x) ? 0 : 2;
}

MaterialDef CEdgeSubMesh::materialDef() const
{
    MaterialDef m;
    m.cullNone = true;
    PassDef pass;
    pass.diffuse = Colour{0.3f, 0.3f, 0.3f, 1.0f};
    TextureUnitDef unit;
    unit.texture = textureName_;
    pass.units.push_back(unit);
    if (!lightMapName_.empty())
        pass.units.push_back(lightMapUnit());
    m.passes.push_back(pass);
    return m;
}

void CEdgeSubMesh::createMesh()
{
    buildSurface();
}

void CEdgeSubMesh::setLightMap(const std::string& baseName)
{
    hookLightMap(baseName, 0, 1);
}

bool CEdgeSubMesh::containsPoints(std::vector<Vec3>& points)
{
    if (points.empty())
        return false;
    // Each mode hands filterPoints a different pair of coordinate numbers. A mode outside 0 to 2
    // reports an error and matches nothing.
    switch (mode_) {
    case 0: return filterPoints(points, regions_, 0, 1);
    case 1: return filterPoints(points, regions_, 0, 2);
    case 2: return filterPoints(points, regions_, 1, 2);
    default: showHouseMessage("error EdgeSubMesh line 788"); return false;
    }
}

void CEdgeSubMesh::loadFromDesc(const Tessel::SubMeshData& record)
{
    restoreCommon(record);
    // Region 0, the whole face, must be there: the point test reads it.
    if (!hasWholeBox(record)) {
        showHouseMessage("error, CEdgeSubMesh line 461");
        built_ = false;
        return;
    }
    regions_ = recordBoxes(record, false);
    createMesh();
}

void CEdgeSubMesh::saveToDesc(Tessel::SubMeshData& record) const
{
    saveCommon(record);
    // Boxes go into slots 0, 1, 2 in key order, so the keys themselves are not written; keys 0 and
    // 3 fill slots 0 and 1.
    int i = 0;
    for (const auto& [key, box] : regions_) {
        record.firstCorners[i] = {box.first.x, box.first.y, box.first.z};
        record.secondCorners[i] = {box.second.x, box.second.y, box.second.z};
        ++i;
    }
}

} // namespace HOUSE3D
