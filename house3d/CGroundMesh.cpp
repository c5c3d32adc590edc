/*
 * Turns a room's plan outline and holes into a flat, triangulated floor or ceiling at a given
 * height, and describes its material. setOutline fills the positions and triangles, which
 * createMesh then builds through the base surface. loadMeshData restores them from a record and
 * builds at once.
 */
#include "house3d/CGroundMesh.h"

#include "house3d/ObjectName.h"
#include "platform/tessel/SubMeshData.h"

#include <algorithm>

namespace HOUSE3D {

CGroundMesh::CGroundMesh(int roomId, bool floor) : roomId_(roomId), floor_(floor)
{
    name_ = floor ? ObjectName::floor(roomId) : ObjectName::ceiling(roomId);
}

CGroundMesh::CGroundMesh() = default;

CGroundMesh::~CGroundMesh()
{
    removeEngineObjects();
}

void CGroundMesh::setOutline(const std::vector<std::pair<double, double>>& points, const Trivex::HoleLists& lists,
                             double height)
{
    const auto h = static_cast<float>(height);
    inputPoints_.clear();
    std::vector<Trivex::Vector2> plane;
    for (const auto& [x, z] : points) {
        inputPoints_.push_back({static_cast<float>(x), h, static_cast<float>(z)});
        plane.emplace_back(x, z);
    }
    lists_ = lists;
    // Reversing every list of a floor reverses the winding of the outline and holes handed to the
    // triangulator; this is the only difference between a floor's input and a ceiling's.
    if (floor_)
        for (auto& [key, list] : lists_)
            std::reverse(list.begin(), list.end());

    std::vector<Trivex::Vector2> outPoints;
    std::vector<int> outIndices;
    // The triangulator gets its own copy of the lists, so lists_ keeps them as set above for
    // getIndexLists.
    Trivex::HoleLists work = lists_;
    Trivex::triangulationPolygon(plane, work, outPoints, outIndices);

    vertices_.clear();
    // Triangulated points come back as plane (x, y) and are lifted to (x, height, y), so plan y
    // becomes z.
    for (const Trivex::Vector2& p : outPoints)
        vertices_.push_back({static_cast<float>(p.x), h, static_cast<float>(p.y)});
    indices_.clear();
    for (int i : outIndices)
        indices_.push_back(static_cast<std::uint32_t>(i));
    lightMapCoords_.clear(); // new triangles get a new light-map layout
}

void CGroundMesh::prepareBounds()
{
    CSurfaceMesh::prepareBounds();
    mode_ = 1;
}

MaterialDef CGroundMesh::materialDef() const
{
    MaterialDef m;
    PassDef pass;
    pass.diffuse = Colour{0.3f, 0.3f, 0.3f, 1.0f};
    TextureUnitDef unit;
    unit.texture = textureName_;
    pass.units.push_back(unit);
    // Only a surface facing up, with normal y above 0.1, gets the reflection unit.
    if (normal_.y > 0.1f) {
        TextureUnitDef reflection;
        reflection.name = "rendertexture";
        reflection.blank = true;
        pass.units.push_back(reflection);
    } else {
        pass.cullNone = true; // a ceiling is seen from both sides
    }
    if (!lightMapName_.empty())
        pass.units.push_back(lightMapUnit("lightmap"));
    m.passes.push_back(pass);
    return m;
}

void CGroundMesh::createMesh()
{
    buildSurface();
}

void CGroundMesh::setLightMap(const std::string& baseName)
{
    hookLightMap(baseName, 0, -1, "lightmap");
}

void CGroundMesh::loadMeshData(const Tessel::SubMeshData& record)
{
    restoreCommon(record);
    createMesh();
}

void CGroundMesh::exportMeshData(Tessel::SubMeshData& record) const
{
    saveCommon(record);
}

} // namespace HOUSE3D
