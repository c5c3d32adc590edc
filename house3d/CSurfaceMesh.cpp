/*
 * Shared surface behaviour for the house meshes: texture and colour setters, the geometry build
 * and upload, and record save and restore. Texture settings live in transform_ and textureName_;
 * setters reach the engine material only through materialBackend(), so they only change the engine
 * once a build has made the material. buildSurface turns vertices_ and indices_ into a
 * MeshGeometry, calling the virtual prepareBounds before any texture coordinate is made, then
 * replaces the engine mesh and material of the same name. The static corner-box helpers read the
 * four corner maps that subclasses write after saveCommon has emptied them.
 */
#include "house3d/CSurfaceMesh.h"

#include "house3d/HouseMessage.h"
#include "house3d/IHouseMeshBackend.h"
#include "house3d/SurfaceMath.h"
#include "platform/tessel/SubMeshData.h"

#include <cmath>

namespace HOUSE3D {

CSurfaceMesh::~CSurfaceMesh() = default;

IHouseMeshBackend* CSurfaceMesh::materialBackend() const
{
    IHouseMeshBackend* b = backend_;
    // Null until a build has created the material under name_, so material setters do nothing
    // before then.
    return b && b->hasMaterial(name_) ? b : nullptr;
}

int CSurfaceMesh::wallTexturePass() const
{
    IHouseMeshBackend* b = backend_;
    // Pass 2 is where the three-pass wall material keeps its texture unit.
    return b && b->passCount(name_) >= 3 ? 2 : 0;
}

void CSurfaceMesh::setTextureName(const std::string& name)
{
    textureName_ = name;
    if (IHouseMeshBackend* b = materialBackend()) {
        const int pass = texturePass();
        // A pass without units is left alone, but textureName_ still holds the name for the next
        // build and save.
        if (b->unitCount(name_, pass) > 0)
            b->setUnitTexture(name_, pass, 0, name, false);
    }
}

void CSurfaceMesh::setDiffuse(float r, float g, float bl, float a)
{
    if (IHouseMeshBackend* b = materialBackend())
        b->setDiffuse(name_, texturePass(), Colour{r, g, bl, a});
}

void CSurfaceMesh::setTextureOffset(float u, float v)
{
    transform_.uOffset = u;
    transform_.vOffset = v;
}

void CSurfaceMesh::setTextureSize(float width, float height)
{
    // Only the pair (0, 0) is skipped; a single zero still reaches SurfaceMath::ratio.
    if (width == 0.0f && height == 0.0f)
        return;
    const Vec3 e = max_ - min_;
    // Mode 2 runs u along z instead of x, and mode 1 runs v along z instead of y; the getters
    // below choose the same axes.
    const float uExtent = mode_ == 2 ? e.z : e.x;
    const float vExtent = mode_ == 1 ? e.z : e.y;
    transform_.uRepeat = SurfaceMath::ratio(std::fabs(uExtent), width);
    transform_.vRepeat = SurfaceMath::ratio(std::fabs(vExtent), height);
}

float CSurfaceMesh::getTextureWidth() const
{
    const Vec3 e = max_ - min_;
    return SurfaceMath::ratio(mode_ == 2 ? e.z : e.x, transform_.uRepeat);
}

float CSurfaceMesh::getTextureHeight() const
{
    const Vec3 e = max_ - min_;
    return SurfaceMath::ratio(mode_ == 1 ? e.z : e.y, transform_.vRepeat);
}

void CSurfaceMesh::updateTextureCoords()
{
    // Before a build, or after an empty one, geometry_ has no uv0 to rewrite.
    if (!built_)
        return;
    // uv0 has one entry per position, as buildSurface makes it.
    for (size_t i = 0; i < geometry_.positions.size(); ++i)
        geometry_.uv0[i] = SurfaceMath::textureCoord(geometry_.positions[i], mode_, min_, max_, normal_, transform_);
    if (IHouseMeshBackend* b = backend_; b && b->hasMesh(name_))
        b->writeTexCoords0(name_, geometry_.uv0);
}

void CSurfaceMesh::prepareBounds()
{
    // Only min_ and max_ are set here; mode_ keeps its value unless a subclass sets it.
    SurfaceMath::bounds(vertices_, min_, max_);
}

bool CSurfaceMesh::buildSurface()
{
    const std::vector<std::uint32_t> triangles = SurfaceMath::wholeTriangles(indices_, vertices_.size());
    // With nothing to draw, the geometry is cleared but the backend is not touched, so an engine
    // mesh from an earlier build stays.
    if (vertices_.empty() || triangles.empty()) {
        built_ = false;
        geometry_ = MeshGeometry();
        return false;
    }

    MeshGeometry g;
    g.positions = vertices_;
    vertexNormals_ = SurfaceMath::vertexNormals(vertices_, triangles, normal_);
    g.normals = vertexNormals_;
    // The texture coordinates below read min_, max_ and mode_, so bounds and mode must be set
    // first.
    prepareBounds();
    g.uv0.reserve(vertices_.size());
    for (const Vec3& p : vertices_)
        g.uv0.push_back(SurfaceMath::textureCoord(p, mode_, min_, max_, normal_, transform_));
    // Light-map coordinates are made once; a restored list that is too short
    // is padded, never written past.
    for (size_t i = lightMapCoords_.size(); i < vertices_.size(); ++i)
        lightMapCoords_.push_back(SurfaceMath::lightMapCoord(vertices_[i], mode_, min_, max_));
    // Exactly one light-map coordinate per vertex; a restored list may be longer than vertices_.
    g.uv1.assign(lightMapCoords_.begin(), lightMapCoords_.begin() + static_cast<long>(vertices_.size()));
    g.indices = triangles;
    SurfaceMath::bounds({min_, max_}, g.minCorner, g.maxCorner);
    // Half the box diagonal: for corners (0,0,0) and (400,280,0) the diagonal is about 488.3, so
    // the radius is about 244.1.
    g.radius = (g.maxCorner - g.minCorner).length() * 0.5f;
    geometry_ = std::move(g);
    built_ = true;

    if (IHouseMeshBackend* b = backend_) {
        // Both objects are removed first so the creates below never meet a name that is already
        // taken.
        if (b->hasMesh(name_))
            b->removeMesh(name_);
        if (b->hasMaterial(name_)) {
            b->removeMaterial(name_);
            showHouseMessage("error,materialname have been exited,WallMesh line 449");
        }
        // The material is created before the mesh.
        b->createMaterial(name_, materialDef());
        b->createMesh(name_, geometry_);
    }
    return true;
}

void CSurfaceMesh::hookLightMap(const std::string& baseName, int pass, int unit, const std::string& unitName)
{
    IHouseMeshBackend* b = materialBackend();
    if (!b)
        return;
    // Whether a light map was hooked before this call, which decides between adding a unit and
    // retargeting one.
    const bool had = !lightMapName_.empty();
    lightMapName_ = baseName + ".jpg";
    if (!had) {
        b->addUnit(name_, pass, lightMapUnit(unitName));
        return;
    }
    const int units = b->unitCount(name_, pass);
    // With 3 units, no unitName and unit -1, the target is unit 2; a named unit takes whatever
    // findUnit returns.
    const int target = !unitName.empty() ? b->findUnit(name_, pass, unitName) : unit < 0 ? units - 1 : unit;
    // A target outside 0..units-1 changes no texture, though lightMapName_ has already been
    // updated.
    if (target >= 0 && target < units)
        b->setUnitTexture(name_, pass, target, lightMapName_, true);
}

TextureUnitDef CSurfaceMesh::lightMapUnit(const std::string& unitName) const
{
    TextureUnitDef lm;
    lm.name = unitName;
    lm.texture = lightMapName_;
    // Set 1 is the uv1 channel that buildSurface fills from lightMapCoords_.
    lm.coordSet = 1;
    return lm;
}

void CSurfaceMesh::removeEngineObjects()
{
    if (IHouseMeshBackend* b = backend_) {
        if (b->hasMesh(name_))
            b->removeMesh(name_);
        if (b->hasMaterial(name_))
            b->removeMaterial(name_);
    }
    // geometry_ is kept; only the flag and the engine objects go.
    built_ = false;
}

void CSurfaceMesh::restoreCommon(const Tessel::SubMeshData& r)
{
    name_ = r.name;
    // Empty names in the record leave the current names in place.
    if (!r.lightMapName.empty())
        lightMapName_ = r.lightMapName;
    if (!r.textureName.empty())
        textureName_ = r.textureName;
    vertices_.clear();
    for (const auto& p : r.positions)
        vertices_.push_back({p.x, p.y, p.z});
    indices_ = r.indices;
    // Restored coordinates are reused by buildSurface instead of being made again.
    lightMapCoords_.clear();
    for (const auto& c : r.lightMapCoords)
        lightMapCoords_.push_back({c.u, c.v});
    spare_ = r.spareText;
    // The field order matches the one saveCommon writes.
    transform_ = {r.uRepeat, r.vRepeat, r.rotation, r.uOffset, r.vOffset};
}

void CSurfaceMesh::saveCommon(Tessel::SubMeshData& r) const
{
    r.name = name_;
    // Without a light map both light-map fields keep whatever the record held.
    if (!lightMapName_.empty())
        r.lightMapName = r.lightMapName2 = lightMapName_;
    r.textureName = r.textureName2 = textureName_;
    r.spareText = r.spareText2 = spare_;
    r.flag = 1;
    r.positions.clear();
    for (const Vec3& p : vertices_)
        r.positions.push_back({p.x, p.y, p.z});
    r.indices = indices_;
    r.lightMapCoords.clear();
    for (const Vec2& c : lightMapCoords_)
        r.lightMapCoords.push_back({c.u, c.v});
    // Emptied here so that the subclass writes its own boxes.
    r.firstCorners.clear();
    r.secondCorners.clear();
    r.rawFirstCorners.clear();
    r.rawSecondCorners.clear();
    r.uRepeat = transform_.uRepeat;
    r.vRepeat = transform_.vRepeat;
    r.rotation = transform_.rotation;
    r.uOffset = transform_.uOffset;
    r.vOffset = transform_.vOffset;
}

std::map<int, CornerBox> CSurfaceMesh::recordBoxes(const Tessel::SubMeshData& r, bool raw)
{
    const auto& firsts = raw ? r.rawFirstCorners : r.firstCorners;
    const auto& seconds = raw ? r.rawSecondCorners : r.secondCorners;
    std::map<int, CornerBox> boxes;
    auto second = seconds.begin();
    // Pairs entries by position, not by key, and stops at the end of the shorter map.
    for (auto first = firsts.begin(); first != firsts.end() && second != seconds.end(); ++first, ++second)
        boxes[first->first] = {Vec3(first->second.x, first->second.y, first->second.z),
                               Vec3(second->second.x, second->second.y, second->second.z)};
    return boxes;
}

bool CSurfaceMesh::hasWholeBox(const Tessel::SubMeshData& r)
{
    // Box 0 is required because filterPoints returns false without it.
    return r.firstCorners.size() == r.secondCorners.size() && r.firstCorners.count(0) > 0;
}

bool CSurfaceMesh::filterPoints(std::vector<Vec3>& points, const std::map<int, CornerBox>& boxes, int a, int b)
{
    auto coord = [](const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    // The comparisons are strict, so a point on a box edge counts as outside; box.first must be
    // the lower corner on both axes.
    auto inside = [&](const Vec3& p, const CornerBox& box) {
        return coord(box.first, a) < coord(p, a) && coord(p, a) < coord(box.second, a)
            && coord(box.first, b) < coord(p, b) && coord(p, b) < coord(box.second, b);
    };
    const auto whole = boxes.find(0);
    if (whole == boxes.end())
        return false;
    std::vector<Vec3> kept;
    for (const Vec3& p : points)
        if (inside(p, whole->second))
            kept.push_back(p);
    // points now holds only those strictly inside box 0.
    points.swap(kept);
    if (points.empty())
        return false;
    if (boxes.size() == 1)
        return true;
    const CornerBox* hit = nullptr;
    int hits = 0;
    // Counts the opening boxes that hold the first kept point.
    for (const auto& [key, box] : boxes) {
        if (key == 0 || !inside(points.front(), box))
            continue;
        hit = &box;
        ++hits;
    }
    // When the first point lies in no opening or in several, the points count as on the surface.
    if (hits != 1)
        return true;
    // False only when every kept point lies in the single opening that holds the first one: with
    // box 0 (0,0)-(400,280) and a door (100,0)-(190,210), points (120,50) and (150,100) give
    // false, and adding (300,100) gives true.
    for (const Vec3& p : points)
        if (!inside(p, *hit))
            return true;
    return false;
}

} // namespace HOUSE3D
