/*
 * Keeps every house mesh under its name together with an index into a vector of pick units, and
 * answers collision, ray-hit and visibility questions from those two tables. registerHouse walks
 * rooms and then walls, creating units with newPick and parts with add. registerNewPanel adds
 * panels cut later. Contacts and ray hits are judged by contactOffPart and judgeHit, which test
 * points against the mesh only for wall parts the collision world holds as infinite planes.
 * updateVisibility rewrites each unit's visible flag, and filterVisiblePicks reads it.
 */
#include "house3d/HousePartTable.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CHouse.h"
#include "house3d/ObjectName.h"

namespace HOUSE3D {

namespace {

bool isWallKind(int kind)
{
    return kind == PickInfo::kExteriorWall || kind == PickInfo::kInteriorWall;
}

bool isHorizontal(float y)
{
    // A normal whose y lies within 0.1 of +1 or -1 faces up or down: y = -0.95 counts, y = 0.8
    // does not.
    return (y >= 0.9f && y <= 1.1f) || (y >= -1.1f && y <= -0.9f);
}

// A wall face's name: its fourth '/'-part is "wallmesh".
bool isFaceName(const std::string& name)
{
    const std::vector<std::string> parts = ObjectName::split(name);
    return parts.size() > 3 && parts[3] == "wallmesh";
}

} // namespace

void HousePartTable::clear()
{
    parts_.clear();
    picks_.clear();
}

int HousePartTable::newPick(int kind, const Vec3& normal, const Vec3& point)
{
    PickInfo pick;
    pick.kind = kind;
    pick.normal = normal;
    pick.point = point;
    picks_.push_back(pick);
    // The id is the unit's index in picks_; units are only appended, so ids stay valid until
    // clear.
    return static_cast<int>(picks_.size()) - 1;
}

void HousePartTable::add(const std::string& name, CMesh& mesh, int pickId, const MakePart& make)
{
    // A name already registered is overwritten with the new mesh and unit, and make still runs for
    // it.
    parts_[name] = Part{&mesh, pickId};
    if (make)
        make(name, mesh);
}

void HousePartTable::registerHouse(CHouse& house, const MakePart& make)
{
    for (auto& [id, room] : house.getRooms()) {
        (void)id;
        CGroundMesh& floor = room->getFloor();
        add(floor.getName(), floor, newPick(PickInfo::kFloor, floor.getNormal(), floor.getFirstPoint()), make);
        CGroundMesh& ceiling = room->getCeiling();
        add(ceiling.getName(), ceiling,
            newPick(PickInfo::kCeiling, ceiling.getNormal(), ceiling.getFirstPoint()), make);
    }
    for (auto& [id, wall] : house.getWalls()) {
        (void)id;
        const int kind = wall->isExterior() ? PickInfo::kExteriorWall : PickInfo::kInteriorWall;
        // Sums the faces' first points so the wall's edge unit can sit at their mean.
        Vec3 pointSum;
        for (auto& [faceId, face] : wall->getFaces()) {
            (void)faceId;
            const Vec3 point = face->getFirstPoint();
            pointSum += point;
            add(face->getName(), *face, newPick(kind, face->getNormal(), point), make);
            // Each face gets one panel unit even when it has no panels yet; all of that face's
            // current panels share it.
            const int panelPick = newPick(kind + 4, face->getNormal(), point);
            for (auto& [key, panel] : face->getPanels()) {
                (void)key;
                add(panel->getName(), *panel, panelPick, make);
            }
        }
        const std::size_t faces = wall->getFaces().size();
        // A wall with no faces places its edge unit at a default-constructed Vec3 rather than
        // dividing by zero.
        const Vec3 mean = faces ? pointSum * (1.0f / static_cast<float>(faces)) : Vec3();
        const int edgePick = newPick(kind, wall->getOuterNormal(), mean);
        for (auto& [key, edge] : wall->getEdgeMeshes()) {
            (void)key;
            for (auto& [subKey, sub] : edge->getSubMeshes()) {
                (void)subKey;
                add(sub->getName(), *sub, edgePick, make);
            }
        }
    }
}

bool HousePartTable::registerNewPanel(const std::string& faceName, const MakePart& make)
{
    auto it = parts_.find(faceName);
    if (it == parts_.end())
        return false;
    auto* face = dynamic_cast<CWallMesh*>(it->second.mesh);
    if (!face || face->getPanels().empty())
        return false;
    const auto& panels = face->getPanels();
    // The panel with the highest key is taken as the newest one.
    CBackGroundWallMesh& panel = *panels.rbegin()->second;
    int pickId = 0;
    // With two or more panels the new one joins the first panel's unit, but only if that panel is
    // registered; otherwise a fresh unit is built from the face's unit.
    if (panels.size() >= 2 && parts_.count(panels.begin()->second->getName())) {
        pickId = parts_[panels.begin()->second->getName()].pickId;
    } else {
        const PickInfo facePick = picks_[static_cast<std::size_t>(it->second.pickId)];
        pickId = newPick(facePick.kind == PickInfo::kExteriorWall ? PickInfo::kExteriorPanels
                                                                    : PickInfo::kInteriorPanels,
                         facePick.normal, facePick.point);
        // Copies the face unit's current visibility so the new panel shows or hides as its face
        // does until the next updateVisibility.
        picks_.back().visible = facePick.visible;
    }
    add(panel.getName(), panel, pickId, make);
    return true;
}

const HousePartTable::Part* HousePartTable::find(const std::string& name) const
{
    auto it = parts_.find(name);
    return it == parts_.end() ? nullptr : &it->second;
}

const PickInfo* HousePartTable::pickOf(const std::string& name) const
{
    const Part* part = find(name);
    if (!part || part->pickId < 0 || static_cast<std::size_t>(part->pickId) >= picks_.size())
        return nullptr;
    return &picks_[static_cast<std::size_t>(part->pickId)];
}

void HousePartTable::filterVisiblePicks(const std::vector<std::string>& in, std::vector<std::string>& out) const
{
    for (const std::string& name : in) {
        const PickInfo* pick = pickOf(name);
        // Names that are not house parts pass; a part passes only when its unit exists and is
        // visible.
        if (!find(name) || (pick && pick->visible))
            out.push_back(name);
    }
}

int HousePartTable::getCollisionShapeType(const std::string& name) const
{
    const Part* part = find(name);
    const PickInfo* pick = pickOf(name);
    if (!part || !pick)
        return kMeshShape;
    if (pick->kind == PickInfo::kExteriorPanels || pick->kind == PickInfo::kInteriorPanels)
        return kNoShape;
    // Wall parts with an up- or down-facing normal stay triangle meshes; only upright ones become
    // infinite planes.
    if (isWallKind(pick->kind))
        return isHorizontal(part->mesh->getNormal().y) ? kMeshShape : kPlaneShape;
    return kMeshShape;
}

bool HousePartTable::contactOffPart(const std::string& nameA, const std::string& nameB, std::vector<Vec3>& points,
                                    const ShapeTypeOf& shapeTypeOf) const
{
    // A is judged whenever it is a house part; B is judged only when A is not. at() cannot throw
    // because isHouseEntity confirmed the name.
    const std::string* judged = isHouseEntity(nameA) ? &nameA : isHouseEntity(nameB) ? &nameB : nullptr;
    if (!judged)
        return false;
    const Part& part = parts_.at(*judged);
    const PickInfo* pick = pickOf(*judged);
    if (!pick || !isWallKind(pick->kind) || !shapeTypeOf || shapeTypeOf(*judged) != kPlaneShape)
        return false;
    // containsPoints may thin the points, and the caller sees that.
    return !part.mesh->containsPoints(points);
}

int HousePartTable::judgeHit(const std::string& name, const Vec3& point, const ShapeTypeOf& shapeTypeOf,
                             std::string& panelName) const
{
    const Part* part = find(name);
    const PickInfo* pick = pickOf(name);
    if (!part || !pick || !isWallKind(pick->kind) || !shapeTypeOf || shapeTypeOf(name) != kPlaneShape)
        return 0;
    std::vector<Vec3> points{point};
    // A point on the plane but outside the mesh is a false hit: drop it.
    if (!part->mesh->containsPoints(points))
        return 1;
    auto* face = dynamic_cast<CWallMesh*>(part->mesh);
    // Only faces, not edges, hand hits over to their panels.
    if (!face || !isFaceName(name))
        return 0;
    const auto& panels = face->getPanels();
    // Walks from the highest key down, so the panel with the highest key that holds the point wins
    // where panels overlap.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        std::vector<Vec3> one{point};
        if (it->second->containsPoints(one)) {
            panelName = it->second->getName();
            return 2;
        }
    }
    return 0;
}

int HousePartTable::updateVisibility(const Vec3& eye, const std::function<Vec3(const Vec3&)>& rotate)
{
    if (parts_.empty())
        return 0;
    int hidden = 0;
    for (PickInfo& pick : picks_) {
        bool test = false;
        switch (pick.kind) {
        case PickInfo::kExteriorWall:
        case PickInfo::kExteriorPanels:
            // Exterior units are set visible first and take the facing test unless
            // keepExteriorWalls exempts them.
            test = !keepExteriorWalls;
            pick.visible = true;
            break;
        case PickInfo::kInteriorWall:
        case PickInfo::kInteriorPanels:
            // Interior units follow the switch alone, with no facing test.
            pick.visible = showInteriorWalls;
            break;
        default:
            test = !keepFloorsAndCeilings;
            pick.visible = true;
            break;
        }
        if (test) {
            // Example: eye at the origin, unit point (0,0,5); a normal of (0,0,1) gives dot 1, so
            // the unit is hidden; a normal of (0,0,-1) gives dot -1, so it is shown.
            const Vec3 toUnit = (pick.point - eye).normalisedOrZero();
            const Vec3 normal = rotate ? rotate(pick.normal) : pick.normal;
            // Hidden only when clearly turned away; zero or undefined products show it.
            pick.visible = !(toUnit.dot(normal) > 0.0f);
        }
        if (!pick.visible)
            ++hidden;
    }
    return hidden;
}

} // namespace HOUSE3D
