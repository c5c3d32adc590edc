#pragma once

#include "house3d/PickInfo.h"
#include "house3d/Vec3.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace HOUSE3D {

class CHouse;
class CMesh;
class CWallMesh;

/// The engine-free half of the house in the running scene: every mesh of
/// the house under its name with the pick unit it belongs to, the pick
/// units themselves, and the questions the rest of the 3D side asks about
/// house parts (is it one, how does it collide, which contacts and ray hits
/// on the infinite planes of wall faces are real, what is shown this frame).
class HousePartTable {
public:
    struct Part {
        CMesh* mesh = nullptr;
        int pickId = 0;
    };
    /// Called for every registered part, in registration order (the engine
    /// side makes the part's node and entity there).
    using MakePart = std::function<void(const std::string& name, CMesh& mesh)>;
    /// The collision world's shape type of a node name (0: not added).
    using ShapeTypeOf = std::function<int(const std::string& name)>;

    /// Collision shape types handed to the collision world.
    static constexpr int kNoShape = 0, kMeshShape = 6, kPlaneShape = 7;

    /// Forgets every part and pick unit.
    void clear();
    /// Registers every mesh of the house: per room its floor and ceiling;
    /// per wall each face with a panel unit after it, then the wall's edges.
    void registerHouse(CHouse& house, const MakePart& make);
    /// Registers the newest panel of a face after a cut: the first panel of
    /// the face gets a panel unit of its own, later ones share the unit of
    /// the face's first panel. False when the face is not registered or has
    /// no panel.
    bool registerNewPanel(const std::string& faceName, const MakePart& make);

    /// Forgets one part (its unit stays).
    void forgetPart(const std::string& name) { parts_.erase(name); }

    bool empty() const { return parts_.empty(); }
    bool isHouseEntity(const std::string& name) const { return parts_.count(name) != 0; }
    const Part* find(const std::string& name) const;
    const PickInfo* pickOf(const std::string& name) const;
    const std::map<std::string, Part>& parts() const { return parts_; }
    const std::vector<PickInfo>& picks() const { return picks_; }

    /// Appends to `out` the names of `in` that are no house part or whose unit is visible.
    void filterVisiblePicks(const std::vector<std::string>& in, std::vector<std::string>& out) const;
    /// 6 for a stranger, a floor, a ceiling or a horizontal wall part; 7 (an
    /// infinite plane) for an upright wall face or edge; 0 for a panel.
    int getCollisionShapeType(const std::string& name) const;

    /// Removes contacts on the infinite plane of a wall part that lie
    /// outside the part. Only A is judged when A is a house part, else B.
    /// `Contact` has entityNameA, entityNameB and points (with x, y, z).
    template <class Contact>
    void filterWallContacts(std::vector<Contact>& contacts, const ShapeTypeOf& shapeTypeOf) const;
    /// Removes ray hits on the infinite plane of a wall part outside it; a
    /// hit on a face inside one of its panels takes the name of the panel
    /// with the highest key that holds it. `Hit` has entityName and hitPoint.
    template <class Hit>
    void resolveBackgroundWallHits(std::vector<Hit>& hits, const ShapeTypeOf& shapeTypeOf) const;

    // Visibility switches.
    bool showInteriorWalls = true;
    bool keepExteriorWalls = false;
    bool keepFloorsAndCeilings = false;

    /// Decides per unit what is visible from `eye`: a unit whose normal,
    /// turned by `rotate`, points away from the eye is hidden; the switches
    /// exempt groups. Returns how many units are hidden.
    int updateVisibility(const Vec3& eye, const std::function<Vec3(const Vec3&)>& rotate);

    /// Whether a contact on a wall part's plane is off the part (to be
    /// dropped); the points may be thinned by the test.
    bool contactOffPart(const std::string& nameA, const std::string& nameB, std::vector<Vec3>& points,
                        const ShapeTypeOf& shapeTypeOf) const;
    /// The fate of one ray hit: 0 keep, 1 drop, 2 rename to `panelName`.
    int judgeHit(const std::string& name, const Vec3& point, const ShapeTypeOf& shapeTypeOf,
                 std::string& panelName) const;

private:
    int newPick(int kind, const Vec3& normal, const Vec3& point);
    void add(const std::string& name, CMesh& mesh, int pickId, const MakePart& make);

    std::map<std::string, Part> parts_;
    std::vector<PickInfo> picks_;
};

template <class Contact>
void HousePartTable::filterWallContacts(std::vector<Contact>& contacts, const ShapeTypeOf& shapeTypeOf) const
{
    std::size_t i = 0;
    while (i < contacts.size() && !parts_.empty()) {
        std::vector<Vec3> points;
        for (const auto& p : contacts[i].points)
            points.push_back({p.x, p.y, p.z});
        if (contactOffPart(contacts[i].entityNameA, contacts[i].entityNameB, points, shapeTypeOf))
            contacts.erase(contacts.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

template <class Hit>
void HousePartTable::resolveBackgroundWallHits(std::vector<Hit>& hits, const ShapeTypeOf& shapeTypeOf) const
{
    std::size_t i = 0;
    while (i < hits.size() && !parts_.empty()) {
        std::string panel;
        const auto& p = hits[i].hitPoint;
        switch (judgeHit(hits[i].entityName, {p.x, p.y, p.z}, shapeTypeOf, panel)) {
        case 1:
            hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        case 2:
            hits[i].entityName = panel;
            break;
        default:
            break;
        }
        ++i;
    }
}

} // namespace HOUSE3D
