#pragma once

#include "house3d/CBuildRoom.h"
#include "house3d/CRoom.h"
#include "house3d/CWall.h"
#include "house3d/Vec3.h"
#include "plan2d/OutlineSegment.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class PlanModel;

namespace Tessel {
struct HouseSceneInfo;
}

namespace HOUSE3D {

class IHouseMeshBackend;

/// The 3D house: walls, rooms and what joins them (how many rooms each
/// wall bounds, which way an exterior wall faces its room). Built from a
/// plan by running the build steps in order, or restored from a house
/// description. Destroying the house destroys its walls and rooms with
/// their meshes.
class CHouse {
public:
    /// Creates the walls of the plan with their faces and openings.
    /// `outlines`: plan wall id -> outline segments, the first two being
    /// the wall's long sides.
    /// `backend` is the engine side every surface uploads to (borrowed, it
    /// outlives the house); null builds geometry only.
    CHouse(const PlanModel& plan, const std::map<int, std::vector<OutlineSegment>>& outlines,
           IHouseMeshBackend* backend = nullptr);
    /// An empty house, to be restored with load().
    explicit CHouse(IHouseMeshBackend* backend = nullptr);
    ~CHouse();
    CHouse(const CHouse&) = delete;
    CHouse& operator=(const CHouse&) = delete;

    // Build steps after the plan constructor, in this order.
    void buildRooms();
    void countWallRooms();
    void computeOuterNormals();
    void orientWalls();
    void buildWallMeshes();
    /// All five steps above, in their order.
    void buildFromPlan();

    /// Restores name, walls and rooms from the records; a malformed record
    /// name ends the load there.
    void load(const Tessel::HouseSceneInfo& info);
    /// Writes the name and one record per mesh.
    void getSceneInfo(Tessel::HouseSceneInfo& info) const;

    std::string getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    bool roomsBuilt() const { return roomsBuilt_; }

    const std::map<int, std::unique_ptr<CRoom>>& getRooms() const { return rooms_; }
    const std::map<int, std::unique_ptr<CWall>>& getWalls() const { return walls_; }
    /// 2 minus the number of room wall-list entries naming the wall.
    const std::map<int, int>& getWallRoomCounts() const { return wallRoomCount_; }
    const std::map<int, Vec3>& getOuterNormals() const { return outerNormals_; }

private:
    void collectWallLines();
    void buildRoomMeshes();

    IHouseMeshBackend* backend_ = nullptr;
    std::map<int, std::unique_ptr<CRoom>> rooms_;
    std::map<int, int> wallRoomCount_;
    std::map<int, Vec3> outerNormals_;
    std::map<int, std::unique_ptr<CWall>> walls_;
    std::vector<RoomLoop> wallLines_;
    CBuildRoom roomFinder_;
    bool roomsBuilt_ = false;
    std::string name_;
};

} // namespace HOUSE3D
