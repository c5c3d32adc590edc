#pragma once

#include "house3d/CGroundMesh.h"
#include "platform/trivex/Triangulation.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Tessel {
struct SubMeshData;
struct HouseSceneInfo;
} // namespace Tessel

namespace HOUSE3D {

class CWall;

/// One room of the house: its outline and holes on the plan, the walls
/// along them, its floor and ceiling and the height of its ceiling.
class CRoom {
public:
    using WallMap = std::map<int, std::unique_ptr<CWall>>;

    /// A room found on the plan: points are plan (x, y); list 0 is the
    /// outline, list k hole k, each closed. `walls` is the house's and
    /// must outlive the room.
    CRoom(int id, const std::vector<std::pair<double, double>>& points, const Trivex::HoleLists& indexLists,
          const WallMap& walls);
    /// A room restored from a house description: floor and ceiling only.
    CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    /// Hands a floor or ceiling record to its mesh.
    void loadPart(const Tessel::SubMeshData& record);
    /// Appends the floor's record, then the ceiling's.
    void getSceneInfo(Tessel::HouseSceneInfo& info) const;

    int getId() const { return id_; }
    const std::vector<std::pair<double, double>>& getPoints() const { return points_; }
    const Trivex::HoleLists& getIndexLists() const { return indexLists_; }
    /// List k: the wall under each edge of index list k, in order.
    const std::map<int, std::vector<int>>& getWallLists() const { return wallLists_; }
    int getMaxWallHeight() const { return maxWallHeight_; }
    /// Floor and ceiling upload to `backend` (borrowed; null builds geometry only).
    void setBackend(IHouseMeshBackend* backend)
    {
        floor_.setBackend(backend);
        ceiling_.setBackend(backend);
    }
    CGroundMesh& getFloor() { return floor_; }
    CGroundMesh& getCeiling() { return ceiling_; }
    const CGroundMesh& getFloor() const { return floor_; }
    const CGroundMesh& getCeiling() const { return ceiling_; }

private:
    void buildEdgeLists();
    void computeMaxWallHeight();

    std::map<int, std::vector<int>> wallLists_;
    std::vector<std::pair<double, double>> points_;
    Trivex::HoleLists indexLists_;
    const WallMap* walls_ = nullptr;
    CGroundMesh floor_;
    CGroundMesh ceiling_;
    int maxWallHeight_ = 0;
    int id_ = -1;
};

} // namespace HOUSE3D
