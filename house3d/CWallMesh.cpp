/*
 * One side face of a wall: the constructor names it from the wall id and face index, and it holds
 * its doors, windows and background panels. buildOutline turns the face line, height and openings
 * into 3D outline points with index lists (list 0 the border with door notches, list j+1 window j)
 * and opening boxes. triangulate projects the outline onto the plan axis with the larger extent,
 * runs the Trivex triangulator and maps its points back to 3D. createMesh hands vertices and
 * indices to buildSurface with the three-pass wall material, so the order is setNormal,
 * buildOutline, triangulate, createMesh, as CWall::buildSideMeshes runs it.
 */
#include "house3d/CWallMesh.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>
#include <cmath>

namespace HOUSE3D {

// Pass 0 is ambient, pass 1 adds light once per point light without writing depth, and pass 2
// multiplies the texture onto that result; wallTexturePass picks pass 2 and light maps go into
// pass 0.
MaterialDef wallMaterialDef(const std::string& texture)
{
    MaterialDef m;
    PassDef ambient;
    ambient.cullNone = true;
    ambient.ambient = Colour{1, 1, 1, 1};
    ambient.diffuse = Colour{0, 0, 0, 1};
    ambient.specular = Colour{0, 0, 0, 1};
    ambient.selfIllumination = Colour{0, 0, 1, 1};
    ambient.vertexProgram = "Wall_AmbientOneTexture_Vertex_Program";

    PassDef light;
    light.cullNone = true;
    light.blend = SceneBlend::Additive;
    light.depthWrite = false;
    light.oncePerPointLight = true;
    light.vertexProgram = "Wall_Vertex_Program";
    light.fragmentProgram = "Wall_Frag_Program";

    PassDef tex;
    tex.cullNone = true;
    tex.lightingOff = true;
    tex.vertexProgram = "Wall_Tex_AmbientOneTexture_Vertex_Program";
    tex.blend = SceneBlend::DestColourZero;
    TextureUnitDef unit;
    unit.texture = texture;
    unit.coordSet = 0;
    unit.anisotropic = true;
    tex.units.push_back(unit);

    m.passes = {ambient, light, tex};
    return m;
}

CWallMesh::CWallMesh(int wallId, int faceIndex, float height, float x1, float z1, float x2, float z2)
    : wallId_(wallId), faceIndex_(faceIndex), height_(height), x1_(x1), z1_(z1), x2_(x2), z2_(z2)
{
    name_ = ObjectName::wallMesh(wallId, faceIndex);
}

CWallMesh::CWallMesh() = default;

CWallMesh::~CWallMesh()
{
    // Panels go before this face's own engine mesh and material.
    panels_.clear();
    removeEngineObjects();
}

void CWallMesh::buildOutline()
{
    outline_.clear();
    holeLists_.clear();
    const Vec3 o(x1_, 0, z1_);
    const Vec3 e(x2_, 0, z2_);
    const Vec3 d = (e - o).normalisedOrZero();
    const Vec3 c(-d.z, 0, d.x);
    // c is d turned in the plan: d=(1,0,0) gives c=(0,0,1). The outline order flips with the side
    // the normal faces.
    const bool forward = normal_.dot(c) > 0;

    // Each point is stored once in outline_, and its index goes into the chosen list.
    auto put = [this](int list, const Vec3& p) {
        holeLists_[list].push_back(static_cast<int>(outline_.size()));
        outline_.push_back(p);
    };
    if (forward) {
        put(0, o);
        // Doors are walked in list order, which CWall keeps sorted from the face start; each one
        // notches the border bottom, up, across and down.
        for (const FaceDoor& dr : doors_) {
            put(0, {dr.x1, 0, dr.y1});
            put(0, {dr.x1, dr.height, dr.y1});
            put(0, {dr.x2, dr.height, dr.y2});
            put(0, {dr.x2, 0, dr.y2});
        }
        put(0, e);
        put(0, {x2_, height_, z2_});
        put(0, {x1_, height_, z1_});
    } else {
        put(0, e);
        for (auto it = doors_.rbegin(); it != doors_.rend(); ++it) {
            put(0, {it->x2, 0, it->y2});
            put(0, {it->x2, it->height, it->y2});
            put(0, {it->x1, it->height, it->y1});
            put(0, {it->x1, 0, it->y1});
        }
        put(0, o);
        put(0, {x1_, height_, z1_});
        put(0, {x2_, height_, z2_});
    }
    for (size_t j = 0; j < windows_.size(); ++j) {
        const FaceWindow& w = windows_[j];
        const int key = static_cast<int>(j) + 1;
        if (forward) {
            put(key, {w.x1, w.sill, w.y1});
            put(key, {w.x2, w.sill, w.y2});
            put(key, {w.x2, w.top, w.y2});
            put(key, {w.x1, w.top, w.y1});
        } else {
            put(key, {w.x2, w.sill, w.y2});
            put(key, {w.x1, w.sill, w.y1});
            put(key, {w.x1, w.top, w.y1});
            put(key, {w.x2, w.top, w.y2});
        }
    }
    // Each list is closed by repeating its first index.
    for (auto& [key, list] : holeLists_)
        list.push_back(list.front());

    // Opening boxes: key 0 the whole face, then the doors, then the windows.
    rawCorners_.clear();
    int key = 0;
    // Box 0 runs from the start at the floor to the end at full height.
    rawCorners_[key++] = {o, Vec3(x2_, height_, z2_)};
    for (const FaceDoor& dr : doors_)
        rawCorners_[key++] = {Vec3(dr.x1, 0, dr.y1), Vec3(dr.x2, dr.height, dr.y2)};
    for (const FaceWindow& w : windows_)
        rawCorners_[key++] = {Vec3(w.x1, w.sill, w.y1), Vec3(w.x2, w.top, w.y2)};
    boxes_.clear();
    for (const auto& [k, pair] : rawCorners_) {
        const Vec3& a = pair.first;
        const Vec3& b = pair.second;
        // Boxes are sorted per axis for the strict tests in filterPoints: raw corners (400,0,-10)
        // and (0,280,-10) give (0,0,-10) to (400,280,-10).
        boxes_[k] = {Vec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                     Vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
    }
}

Vec3 CWallMesh::liftToFace(double u, double y, bool alongZ) const
{
    if (alongZ) {
        // Only reached when |z2-z1| is larger than |x2-x1|, so the divisor is not zero.
        const double t = (u - z1_) / (z2_ - z1_);
        return Vec3(static_cast<float>(x1_ + t * (x2_ - x1_)), static_cast<float>(y), static_cast<float>(u));
    }
    // When x1 equals x2, t is 0 and the point takes z1.
    const double t = x2_ != x1_ ? (u - x1_) / (x2_ - x1_) : 0.0;
    return Vec3(static_cast<float>(u), static_cast<float>(y), static_cast<float>(z1_ + t * (z2_ - z1_)));
}

void CWallMesh::triangulate()
{
    triangulated_.clear();
    indices_.clear();
    vertices_.clear();
    // Light-map coordinates are cleared so that buildSurface makes new ones for the new triangles.
    lightMapCoords_.clear(); // new triangles get a new light-map layout

    // The face (0,-10)-(400,-10) has dx 400 and dz 0, so points project to (x, y).
    const bool alongZ = std::fabs(z2_ - z1_) > std::fabs(x2_ - x1_);
    std::vector<Trivex::Vector2> projected;
    projected.reserve(outline_.size());
    for (const Vec3& p : outline_)
        projected.emplace_back(alongZ ? double(p.z) : double(p.x), double(p.y));

    std::vector<int> out;
    Trivex::HoleLists lists = holeLists_;
    Trivex::triangulationPolygon(projected, lists, triangulated_, out);

    for (const Trivex::Vector2& t : triangulated_) {
        // An exact match takes back the original 3D point.
        const auto it = std::find(projected.begin(), projected.end(), t);
        if (it != projected.end()) {
            vertices_.push_back(outline_[static_cast<size_t>(it - projected.begin())]);
        } else {
            // Every out point keeps its vertex so the indices stay aligned.
            showHouseMessage(alongZ ? "error,walllmesh line 202" : "error,walllmesh line 241");
            // Each triangulated point gives exactly one vertex, so the out indices stay valid for
            // vertices_.
            vertices_.push_back(liftToFace(t.x, t.y, alongZ));
        }
    }
    for (int i : out)
        indices_.push_back(static_cast<std::uint32_t>(i));
}

void CWallMesh::prepareBounds()
{
    CSurfaceMesh::prepareBounds();
    const Vec3 e = max_ - min_;
    // Mode 0 when the face runs mainly along x, else 2; the texture axes and containsPoints both
    // follow it.
    mode_ = std::fabs(e.z) < std::fabs(e.x) ? 0 : 2;
}

MaterialDef CWallMesh::materialDef() const
{
    MaterialDef m = wallMaterialDef(textureName_);
    // A restored face that was baked gets its light-map unit back.
    if (!lightMapName_.empty())
        m.passes[0].units.push_back(lightMapUnit());
    return m;
}

void CWallMesh::createMesh()
{
    buildSurface();
}

void CWallMesh::setLightMap(const std::string& baseName)
{
    // Pass 0 with unit -1 retargets the last unit when a light map is already hooked.
    hookLightMap(baseName, 0, -1);
}

bool CWallMesh::containsPoints(std::vector<Vec3>& points)
{
    // Mode 0 compares x and height, mode 2 compares z and height.
    if (mode_ == 0)
        return filterPoints(points, boxes_, 0, 1);
    if (mode_ == 2)
        return filterPoints(points, boxes_, 2, 1);
    showHouseMessage("error WallMesh line 1076");
    return false;
}

void CWallMesh::setBackend(IHouseMeshBackend* backend)
{
    CSurfaceMesh::setBackend(backend);
    for (auto& [index, panel] : panels_)
        panel->setBackend(backend);
}

void CWallMesh::addBackgroundWall(const PanelOutline& outline, float x1, float y1, float z1, float x2, float y2,
                                  float z2)
{
    // One past the largest key, so keys {0, 2} give 3.
    const int index = panels_.empty() ? 0 : panels_.rbegin()->first + 1;
    auto panel = std::make_unique<CBackGroundWallMesh>(wallId_, faceIndex_, index, outline, x1, y1, z1, x2,
                                                       y2, z2);
    panel->setBackend(backend_);
    // The panel builds at once, before it is stored.
    panel->createMesh();
    panels_[index] = std::move(panel);
}

void CWallMesh::removeBackgroundWall(int panelIndex)
{
    if (panels_.empty()) {
        showHouseMessage("error WallMesh line 1323");
        return;
    }
    const auto it = panels_.find(panelIndex);
    if (it == panels_.end()) {
        showHouseMessage("error WallMesh line 1318");
        return;
    }
    panels_.erase(it);
}

void CWallMesh::loadFromDesc(const Tessel::SubMeshData& record)
{
    const std::vector<std::string> parts = ObjectName::split(record.name);
    // A record with 7 or more name parts is a panel, keyed by part 6; it replaces any panel with
    // that key.
    if (parts.size() >= 7) {
        if (parts[5] != "bgwallmesh") {
            showHouseMessage("error,WallMesh line 728");
            return;
        }
        const int k = ObjectName::toInt(parts[6]);
        auto panel = std::make_unique<CBackGroundWallMesh>();
        panel->setBackend(backend_);
        panel->loadFromDesc(record);
        panels_[k] = std::move(panel);
        return;
    }

    // This face keeps no outline after a restore; the build uses the restored vertices and indices
    // directly.
    restoreCommon(record);
    // The name carries the wall id and the face index that new panels use.
    if (parts.size() >= 5) {
        wallId_ = ObjectName::toInt(parts[2]);
        faceIndex_ = ObjectName::toInt(parts[4]);
    }
    // Box 0, the whole face, must be there: the point test reads it.
    if (!hasWholeBox(record)) {
        showHouseMessage("error, WallMesh line 697");
        // The restored fields stay, but no mesh is built.
        built_ = false;
        return;
    }
    // Normalised boxes feed the point test, and raw corners are kept for the next save.
    boxes_ = recordBoxes(record, false);
    rawCorners_ = recordBoxes(record, true);
    createMesh();
}

void CWallMesh::saveToDesc(Tessel::HouseSceneInfo& info, Tessel::SubMeshData& record) const
{
    saveCommon(record);
    // saveCommon has just emptied these maps.
    for (const auto& [key, box] : boxes_) {
        record.firstCorners[key] = {box.first.x, box.first.y, box.first.z};
        record.secondCorners[key] = {box.second.x, box.second.y, box.second.z};
    }
    for (const auto& [key, pair] : rawCorners_) {
        record.rawFirstCorners[key] = {pair.first.x, pair.first.y, pair.first.z};
        record.rawSecondCorners[key] = {pair.second.x, pair.second.y, pair.second.z};
    }
    // Each panel follows its face in a fresh record.
    for (const auto& [index, panel] : panels_)
        panel->saveToDesc(info.addSubMeshData());
}

} // namespace HOUSE3D
