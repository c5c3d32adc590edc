/*
 * Builds a room from its plan outline and holes. Each edge of each index list is matched to the
 * house wall lying on it, and the tallest of those walls sets the room's height. The constructor
 * does the matching before the height, because the height reads the matched lists. A room restored
 * from records holds only its floor and ceiling, which loadPart fills.
 */
#include "house3d/CRoom.h"

#include "house3d/CWall.h"
#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "plan2d/PlanLimits.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>

namespace HOUSE3D {

CRoom::CRoom(int id, const std::vector<std::pair<double, double>>& points, const Trivex::HoleLists& indexLists,
             const WallMap& walls)
    : points_(points), indexLists_(indexLists), walls_(&walls), floor_(id, true), ceiling_(id, false), id_(id)
{
    buildEdgeLists();
    computeMaxWallHeight();
}

CRoom::CRoom() = default;

void CRoom::buildEdgeLists()
{
    wallLists_.clear();
    for (const auto& [k, list] : indexLists_) {
        std::vector<int>& walls = wallLists_[k];
        // A closed list repeats its first index, so {0,1,2,0} gives three edges; an index outside
        // the points gives the origin.
        for (size_t j = 0; j + 1 < list.size(); ++j) {
            const auto at = [this](int i) -> PlanPoint {
                if (i < 0 || static_cast<size_t>(i) >= points_.size())
                    return {};
                const auto& p = points_[static_cast<size_t>(i)];
                return {static_cast<float>(p.first), static_cast<float>(p.second)};
            };
            const PlanPoint a = at(list[j]);
            const PlanPoint b = at(list[j + 1]);
            int found = -1;
            if (walls_ && !walls_->empty()) {
                // The first wall in key order that lies on the edge, in either direction, is
                // taken. An edge with no wall reports an error and is left out, so each later wall
                // moves up one place in the list.
                for (const auto& [id, wall] : *walls_) {
                    const PlanPoint s = wall->getLine().start();
                    const PlanPoint e = wall->getLine().end();
                    if ((pointsEqual(s, a) && pointsEqual(e, b)) || (pointsEqual(s, b) && pointsEqual(e, a))) {
                        found = id;
                        break;
                    }
                }
            }
            if (found < 0)
                showHouseMessage("error,Room line58");
            else
                walls.push_back(found);
        }
    }
}

void CRoom::computeMaxWallHeight()
{
    int height = 0;
    for (const auto& [k, list] : wallLists_) {
        for (int id : list) {
            const auto it = walls_->find(id);
            // A height beyond what a plan holds (not from a plan file) is
            // taken as the largest one, never converted as it is.
            const float h = it != walls_->end() ? it->second->getLine().height : 0.f;
            if (h > static_cast<float>(height))
                height = static_cast<int>(std::min(h, PlanLimits::kMaxLength));
        }
    }
    maxWallHeight_ = height;
}

void CRoom::loadPart(const Tessel::SubMeshData& record)
{
    const std::vector<std::string> parts = ObjectName::split(record.name);
    if (parts.size() < 5) {
        showHouseMessage("error,Room line 142");
        return;
    }
    // Part 3 of the record name picks the floor or the ceiling.
    if (parts[3] == "groundmesh")
        floor_.loadMeshData(record);
    else if (parts[3] == "roofmesh")
        ceiling_.loadMeshData(record);
    else
        showHouseMessage("error,Room line 136");
}

void CRoom::getSceneInfo(Tessel::HouseSceneInfo& info) const
{
    floor_.exportMeshData(info.addSubMeshData());
    ceiling_.exportMeshData(info.addSubMeshData());
}

} // namespace HOUSE3D
