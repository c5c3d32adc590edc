/*
 * Builds the house's walls and rooms from a 2D plan, or restores them from stored records, and
 * writes them back out. The plan constructor creates each wall with its two long faces, doors and
 * windows. buildFromPlan then finds the rooms, counts the rooms each wall bounds, gives each wall
 * that bounds one room the outward normal of that room's outline, and builds the wall meshes; each
 * step reads the maps the step before it filled. load and getSceneInfo route records by their
 * split name to the wall or room with that id.
 */
#include "house3d/CHouse.h"

#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "house3d/PlanRounding.h"
#include "plan2d/PlanModel.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>

namespace HOUSE3D {

CHouse::CHouse(const PlanModel& plan, const std::map<int, std::vector<OutlineSegment>>& outlines,
               IHouseMeshBackend* backend)
    : backend_(backend)
{
    for (const auto& [planId, planWall] : plan.walls()) {
        const PlanCorner* c1 = plan.findCorner(planWall.corner1);
        const PlanCorner* c2 = plan.findCorner(planWall.corner2);
        if (!c1 || !c2)
            continue;
        const PlanPoint start = roundPlanPoint({c1->x, c1->y});
        const PlanPoint end = roundPlanPoint({c2->x, c2->y});
        // Corners are rounded before they are compared, so a wall that collapses to one point
        // after rounding is dropped.
        if (pointsEqual(start, end))
            continue;

        // Ids count the walls kept so far, so they run 0, 1, 2 without gaps even when plan walls
        // are skipped.
        const int id = static_cast<int>(walls_.size());
        auto wall = std::make_unique<CWall>(id, planWall.thickness, planWall.height, start.x, start.y, end.x,
                                            end.y);
        wall->setBackend(backend_);
        const auto outline = outlines.find(planId);
        if (outline == outlines.end()) {
            // A wall with no outline is still kept, only without long faces.
            showHouseMessage("error,House line 39");
        } else {
            const std::vector<OutlineSegment>& segments = outline->second;
            // A wall with fewer than two segments, or one left with fewer than two faces below, is
            // discarded before it is stored.
            if (segments.size() < 2)
                continue;
            const PlanPoint wallDir = start - end;
            for (size_t i = 0; i < 2; ++i) {
                const PlanPoint a = roundPlanPoint({segments[i].x1, segments[i].y1});
                const PlanPoint b = roundPlanPoint({segments[i].x2, segments[i].y2});
                // A side that rounds to one point ends the loop, which leaves the wall too few
                // faces.
                if (pointsEqual(a, b))
                    break;
                const PlanPoint dir = a - b;
                // Each long side is turned to run the same way as the wall. For a wall from (0,0)
                // to (4,0), start minus end is (-4,0); a segment a=(0,0.1), b=(4,0.1) gives dot 16
                // > 0 and is added from a to b, while the reversed segment is swapped.
                if (dir.x * wallDir.x + dir.y * wallDir.y > 0)
                    wall->addWallMesh(a.x, a.y, b.x, b.y);
                else
                    wall->addWallMesh(b.x, b.y, a.x, a.y);
            }
            if (wall->getFaces().size() < 2)
                continue;
        }

        PlanPoint u = start - end;
        normalise2(u);
        for (const PlanDoor& d : planWall.doors) {
            const PlanPoint c{d.x, d.y};
            // Opening ends lie half the width either side of the centre, along the wall. Centre
            // (2,0), width 1 and u (-1,0) give ends (1.5,0) and (2.5,0).
            const PlanPoint e1 = roundPlanPoint(c + u * (d.width / 2));
            const PlanPoint e2 = roundPlanPoint(c - u * (d.width / 2));
            wall->addDoor(WallDoor(d.side, e1.x, e1.y, e2.x, e2.y, d.width2, d.height, d.facing, d.dx, d.dy));
        }
        for (const PlanWindow& w : planWall.windows) {
            const PlanPoint c{w.x, w.y};
            const PlanPoint e1 = roundPlanPoint(c + u * (w.width / 2));
            const PlanPoint e2 = roundPlanPoint(c - u * (w.width / 2));
            wall->addWindow(WallWindow(e1.x, e1.y, e2.x, e2.y, w.depth, w.height, w.sill));
        }
        walls_[id] = std::move(wall);
    }
}

CHouse::CHouse(IHouseMeshBackend* backend) : backend_(backend) {}

CHouse::~CHouse()
{
    // Rooms refer to the wall map: they go first.
    rooms_.clear();
    walls_.clear();
}

void CHouse::collectWallLines()
{
    wallLines_.clear();
    for (const auto& [id, wall] : walls_)
        wallLines_.push_back({wall->getLine().start(), wall->getLine().end()});
}

void CHouse::buildRooms()
{
    collectWallLines();
    // Wall lines follow walls_ key order. Every room gets the backend even when the room build
    // reports failure, but floors and ceilings are built only on success.
    roomsBuilt_ = roomFinder_.build(wallLines_, walls_, rooms_);
    for (auto& [id, room] : rooms_)
        room->setBackend(backend_);
    if (roomsBuilt_)
        buildRoomMeshes();
}

void CHouse::buildRoomMeshes()
{
    for (auto& [id, room] : rooms_) {
        // The floor sits at height 0 and the ceiling at the tallest wall along the room's edges.
        room->getFloor().setOutline(room->getPoints(), room->getIndexLists(), 0.0);
        room->getCeiling().setOutline(room->getPoints(), room->getIndexLists(), room->getMaxWallHeight());
        room->getFloor().createMesh();
        room->getCeiling().createMesh();
    }
}

void CHouse::countWallRooms()
{
    wallRoomCount_.clear();
    // Each wall starts at 2 and loses one for each entry in any room's outline or hole lists, so 0
    // means two rooms, 1 one room and 2 none.
    for (const auto& [id, wall] : walls_)
        wallRoomCount_[id] = 2;
    for (const auto& [roomId, room] : rooms_)
        for (const auto& [k, list] : room->getWallLists())
            for (int wallId : list)
                --wallRoomCount_[wallId];
}

void CHouse::computeOuterNormals()
{
    outerNormals_.clear();
    for (const auto& [wallId, count] : wallRoomCount_) {
        // Only walls that bound exactly one room get an outward normal, taken from the first room
        // whose outline list names the wall.
        if (count != 1)
            continue;
        const CRoom* room = nullptr;
        for (const auto& [roomId, r] : rooms_) {
            const auto outline = r->getWallLists().find(0);
            if (outline != r->getWallLists().end()
                && std::find(outline->second.begin(), outline->second.end(), wallId) != outline->second.end()) {
                room = r.get();
                break;
            }
        }
        if (!room) {
            showHouseMessage("error,House line 234");
            // Returning here ends the step, so every later wall in key order is left without a
            // normal.
            return;
        }
        RoomLoop loop;
        const auto list = room->getIndexLists().find(0);
        if (list != room->getIndexLists().end()) {
            for (int i : list->second) {
                const auto& p = room->getPoints().at(static_cast<size_t>(i));
                loop.push_back({static_cast<float>(p.first), static_cast<float>(p.second)});
            }
        }
        CBuildRoom::orientLoop(loop);

        const WallSegment& line = walls_.at(wallId)->getLine();
        size_t edge = loop.size();
        // The wall is matched to an edge of the room's outline loop in either direction.
        for (size_t i = 0; i + 1 < loop.size(); ++i) {
            if ((pointsEqual(loop[i], line.start()) && pointsEqual(loop[i + 1], line.end()))
                || (pointsEqual(loop[i], line.end()) && pointsEqual(loop[i + 1], line.start()))) {
                edge = i;
                break;
            }
        }
        if (edge == loop.size()) {
            showHouseMessage("error,House line 266");
            return;
        }
        PlanPoint d = loop[edge + 1] - loop[edge];
        normalise2(d);
        // The edge direction is turned a quarter turn with plan y mapped to z, so an edge along
        // (1,0) gives (0,0,1).
        outerNormals_[wallId] = Vec3(-d.y, 0.0f, d.x);
    }
}

void CHouse::orientWalls()
{
    for (auto& [id, wall] : walls_) {
        const auto count = wallRoomCount_.find(id);
        if (count != wallRoomCount_.end() && count->second == 1) {
            // A wall the normal step did not reach gets the zero vector.
            const auto n = outerNormals_.find(id);
            wall->setOuterNormal(n == outerNormals_.end() ? Vec3() : n->second);
        } else {
            // Walls that bound two rooms or none work out their own normals.
            wall->computeNormals();
        }
    }
}

void CHouse::buildWallMeshes()
{
    for (auto& [id, wall] : walls_) {
        wall->buildSideMeshes();
        wall->buildEdgeMeshes();
    }
}

void CHouse::buildFromPlan()
{
    buildRooms();
    countWallRooms();
    computeOuterNormals();
    orientWalls();
    buildWallMeshes();
}

void CHouse::load(const Tessel::HouseSceneInfo& info)
{
    name_ = info.planName;
    for (const Tessel::SubMeshData& record : info.subMeshes) {
        const std::vector<std::string> parts = ObjectName::split(record.name);
        // A record name needs at least five parts: part 0 must be "0", part 1 says room or wall,
        // and part 2 is the id. The first bad record ends the load and keeps what was loaded
        // before it.
        if (parts.size() < 5) {
            showHouseMessage("error,House line 341");
            return;
        }
        if (parts[0] != "0") {
            showHouseMessage("error,House line 335");
            return;
        }
        const int id = ObjectName::toInt(parts[2]);
        if (parts[1] == "room") {
            // Records that share an id all go to the one object created for the first of them.
            std::unique_ptr<CRoom>& room = rooms_[id];
            if (!room) {
                room = std::make_unique<CRoom>();
                room->setBackend(backend_);
            }
            room->loadPart(record);
        } else if (parts[1] == "wall") {
            std::unique_ptr<CWall>& wall = walls_[id];
            if (!wall) {
                wall = std::make_unique<CWall>();
                wall->setBackend(backend_);
            }
            wall->loadPart(record);
        } else {
            showHouseMessage("error,House line 329");
            return;
        }
    }
    // The stored keys, which may have gaps.
    for (auto& [id, wall] : walls_)
        wall->updateExteriorFlag();
}

void CHouse::getSceneInfo(Tessel::HouseSceneInfo& info) const
{
    info.planName = name_;
    info.planFile = name_;
    // All wall records come before any room record, each group in key order. The plan name fills
    // both the name field and the file field.
    for (const auto& [id, wall] : walls_)
        wall->getSceneInfo(info);
    for (const auto& [id, room] : rooms_)
        room->getSceneInfo(info);
}

} // namespace HOUSE3D
