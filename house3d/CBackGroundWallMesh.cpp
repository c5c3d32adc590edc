/*
 * Builds a flat panel lying in a vertical wall plane. setCorners orders two corners into min_ and
 * max_ and sets mode_: 0 when the panel runs along x, 2 when it runs along z. The constructor
 * projects each outline group to 2D as (run-axis coordinate, y), triangulates it with its hole
 * lists and lifts the result back into vertices_ and indices_. A restored panel goes through
 * loadFromDesc, which reorders the stored corners and builds through createMesh; saveToDesc writes
 * the ordered corners back. materialDef gives every pass a depth bias that grows with a number
 * read from part 6 of the name.
 */
#include "house3d/CBackGroundWallMesh.h"

#include "house3d/CWallMesh.h"
#include "house3d/HouseMessage.h"
#include "house3d/IHouseMeshBackend.h"
#include "house3d/ObjectName.h"
#include "platform/tessel/SubMeshData.h"
#include "platform/trivex/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace HOUSE3D {

CBackGroundWallMesh::CBackGroundWallMesh(int wallId, int faceIndex, int panelIndex, const PanelOutline& outline,
                                         float x1, float y1, float z1, float x2, float y2, float z2)
    : wallId_(wallId), faceIndex_(faceIndex), panelIndex_(panelIndex)
{
    name_ = ObjectName::panel(wallId, faceIndex, panelIndex);
    // This has to run before the loop, because the projection below reads mode_ and liftToPanel
    // reads min_ and max_.
    setCorners({x1, y1, z1}, {x2, y2, z2});

    // Each group is triangulated on its own. Its vertices go after those of earlier groups, so its
    // indices are shifted by base.
    for (const auto& [group, polygons] : outline) {
        std::vector<Vec3> points;
        Trivex::HoleLists lists;
        for (const auto& [number, polygon] : polygons) {
            // Empty polygons are skipped, so no hole list is created for their number.
            if (polygon.empty())
                continue;
            std::vector<int>& list = lists[number];
            for (const Vec3& p : polygon) {
                list.push_back(static_cast<int>(points.size()));
                points.push_back(p);
            }
            // Each list is closed by repeating its first index: a square stored as points 4..7
            // gives the list 4,5,6,7,4.
            list.push_back(list.front());
        }
        std::vector<Trivex::Vector2> projected;
        for (const Vec3& p : points)
            projected.emplace_back(mode_ == 0 ? double(p.x) : double(p.z), double(p.y));

        std::vector<Trivex::Vector2> outPoints;
        std::vector<int> outIndices;
        Trivex::triangulationPolygon(projected, lists, outPoints, outIndices);

        // Triangulation indices count from 0 within this group's outPoints. base turns them into
        // positions in the shared vertices_.
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (const Trivex::Vector2& t : outPoints) {
            // An output point that exactly equals a projected input reuses the original 3D point
            // and keeps its exact depth. Points added by the triangulation are rebuilt by
            // liftToPanel. If two inputs project to the same 2D point, the first one wins.
            const auto it = std::find(projected.begin(), projected.end(), t);
            // Every out point keeps its vertex so the indices stay aligned.
            vertices_.push_back(it != projected.end() ? points[static_cast<size_t>(it - projected.begin())]
                                                      : liftToPanel(t.x, t.y));
        }
        for (int i : outIndices)
            indices_.push_back(base + static_cast<std::uint32_t>(i));
    }
}

CBackGroundWallMesh::CBackGroundWallMesh() = default;

CBackGroundWallMesh::~CBackGroundWallMesh()
{
    removeEngineObjects();
}

void CBackGroundWallMesh::setCorners(const Vec3& c1, const Vec3& c2)
{
    const Vec3 d = c2 - c1;
    // The axis with the larger spread becomes the run axis, and a tie picks z. For example,
    // c1=(0,0,5) and c2=(4,3,5.5) give |dz|=0.5 < |dx|=4, so mode 0.
    mode_ = std::fabs(d.z) < std::fabs(d.x) ? 0 : 2;
    Vec3 a = c1, b = c2;
    // Whole corners are swapped so that min_ has the smaller run-axis coordinate, and each corner
    // keeps its depth. Only y is then swapped on its own. For example, mode 0 with c1=(4,0,5) and
    // c2=(0,3,6) ends with min_=(0,0,6) and max_=(4,3,5), so min_.z may exceed max_.z.
    if ((mode_ == 0 ? b.x : b.z) < (mode_ == 0 ? a.x : a.z))
        std::swap(a, b);
    if (b.y < a.y)
        std::swap(a.y, b.y);
    min_ = a;
    max_ = b;
}

Vec3 CBackGroundWallMesh::liftToPanel(double u, double y) const
{
    const float fu = static_cast<float>(u);
    if (mode_ == 0) {
        // The depth is interpolated linearly along the run axis. With the corners above, u=2 gives
        // t=0.5 and z=5.5. A run of zero width uses t=0, which is the depth of min_.
        const float t = max_.x != min_.x ? (fu - min_.x) / (max_.x - min_.x) : 0.0f;
        return {fu, static_cast<float>(y), min_.z + t * (max_.z - min_.z)};
    }
    const float t = max_.z != min_.z ? (fu - min_.z) / (max_.z - min_.z) : 0.0f;
    return {min_.x + t * (max_.x - min_.x), static_cast<float>(y), fu};
}

MaterialDef CBackGroundWallMesh::materialDef() const
{
    MaterialDef m = wallMaterialDef(textureName_.empty() ? "BlackWall.JPG" : textureName_);
    const std::vector<std::string> parts = ObjectName::split(name_);
    // j stays 0 when the name has six parts or fewer. j=2 gives constantBias 0.04 and
    // slopeScaleBias 0.7, so panels with a higher number draw further forward.
    const int j = parts.size() > 6 ? ObjectName::toInt(parts[6]) : 0;
    for (PassDef& p : m.passes) {
        p.depthBias = true;
        p.constantBias = 0.01f * j + 0.02f;
        p.slopeScaleBias = 0.1f * j + 0.5f;
    }
    // A restored panel that was baked gets its light-map unit back.
    if (!lightMapName_.empty()) {
        TextureUnitDef lm = lightMapUnit();
        lm.modulate = true;
        m.passes[2].units.push_back(lm);
    }
    return m;
}

void CBackGroundWallMesh::createMesh()
{
    buildSurface();
}

void CBackGroundWallMesh::setLightMap(const std::string& baseName)
{
    IHouseMeshBackend* b = materialBackend();
    // Only a panel that already has a light-map name is renamed. The texture is replaced only when
    // the pass has more than one unit, and then at unit 1.
    if (!b || lightMapName_.empty())
        return;
    lightMapName_ = baseName + ".jpg";
    const int pass = texturePass();
    if (b->unitCount(name_, pass) > 1)
        b->setUnitTexture(name_, pass, 1, lightMapName_, true);
}

bool CBackGroundWallMesh::containsPoints(std::vector<Vec3>& points)
{
    // Only the first point is tested, and only strictly inside the rectangle. A point on an edge,
    // or an empty list, gives false.
    if (points.empty())
        return false;
    const Vec3& p = points.front();
    const float u = mode_ == 0 ? p.x : p.z;
    const float lo = mode_ == 0 ? min_.x : min_.z;
    const float hi = mode_ == 0 ? max_.x : max_.z;
    return lo < u && u < hi && min_.y < p.y && p.y < max_.y;
}

void CBackGroundWallMesh::loadFromDesc(const Tessel::SubMeshData& record)
{
    restoreCommon(record);
    // The last pair of raw corners gives the rectangle; a record without
    // one has nothing to build on.
    const std::map<int, CornerBox> corners = recordBoxes(record, true);
    // Counts that don't match, or no corner boxes at all, leave built_ false and build no mesh.
    if (record.firstCorners.size() != record.secondCorners.size() || corners.empty()) {
        showHouseMessage("error, BackGroundWallMesh line 426");
        built_ = false;
        return;
    }
    // rbegin takes the box with the highest key.
    const Vec3 c1 = corners.rbegin()->second.first;
    const Vec3 c2 = corners.rbegin()->second.second;
    setCorners(c1, c2);
    createMesh();
}

void CBackGroundWallMesh::saveToDesc(Tessel::SubMeshData& record) const
{
    saveCommon(record);
    // Running these ordered corners through setCorners again gives the same min_, max_ and mode_.
    record.rawFirstCorners[0] = {min_.x, min_.y, min_.z};
    record.rawSecondCorners[0] = {max_.x, max_.y, max_.z};
}

} // namespace HOUSE3D
