#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanCorner.h"
#include "plan2d/PlanGeometry.h"
#include "plan2d/PlanModelListener.h"
#include "plan2d/PlanWall.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

// What the undo history keeps of a plan: the counters, walls and corners.
struct PlanSnapshot
{
    int nextWallId = 0;
    int nextCornerId = 0;
    std::map<int, PlanWall> walls;
    std::map<int, PlanCorner> corners;
};

// The floor plan: walls joining corners, with their windows and doors, and
// each wall's outline as last rebuilt. Walls and corners are kept and walked
// in ascending id; ids only grow until clear(). Every wall is listed in the
// links of both its corners, and a corner whose last wall goes is erased.
//
// Lookups of a wall or corner id that does not exist change nothing and
// report false, -1, a null pointer or an empty record (id -1).
class PlanModel
{
public:
    /// Plan units per metre: the one definition of the plan's scale.
    static constexpr float kUnitsPerMetre = 62.5f;

    int nextWallId() const { return nextWallId_; }
    int nextCornerId() const { return nextCornerId_; }
    const std::map<int, PlanWall>& walls() const { return walls_; }
    const std::map<int, PlanCorner>& corners() const { return corners_; }
    // Wall id -> outline segments; filled by rebuildWallOutlines.
    const std::map<int, std::vector<OutlineSegment>>& outlines() const { return outlines_; }
    std::map<int, std::vector<OutlineSegment>>& outlines() { return outlines_; }

    const PlanWall* findWall(int wall) const;
    PlanWall* findWall(int wall);
    const PlanCorner* findCorner(int corner) const;

    // The first corner (ascending id) within 0.5 of (x, y) on both axes, or a new one.
    int addCorner(float x, float y);
    // The existing wall corner1 -> corner2 (same order) if there is one, else a
    // new wall; -1 when a corner is missing or both ends are one corner.
    int addWall(int corner1, int corner2, float thickness);
    int addWall(int corner1, int corner2, float thickness, float height);
    // addCorner at both ends, then addWall; -1 (and no new corner left behind)
    // when both ends come to one corner.
    int addWallBetween(PlanPoint start, PlanPoint end, float thickness, float height);
    bool removeWall(int wall);
    // Erases every corner that no wall ends at (the start of a drawing chain
    // that got no wall); returns how many went.
    int removeBareCorners();
    void clear();

    PlanWall getWall(int wall) const;
    PlanCorner getCorner(int corner) const;
    PlanCorner firstCorner(int wall) const;
    PlanCorner secondCorner(int wall) const;
    int otherCorner(int wall, int corner) const;
    // Distance between the wall's corners; -1 for a missing wall.
    float getWallLength(int wall) const;
    bool setWallHeight(int wall, float height);
    bool setWallThickness(int wall, float thickness);
    // Thickness in metres; the wall's windows take the new depth too.
    bool setWallThicknessMetres(int wall, float metres);

    // The wall after / before `wall` in the corner's links, cyclically; -1
    // when it is not listed.
    static int nextWallAround(const PlanCorner& corner, int wall);
    static int previousWallAround(const PlanCorner& corner, int wall);

    // Moves one end of a wall onto another corner. False (nothing changed) for
    // a missing wall or corner, or the wall's other corner.
    bool reattachFirstCorner(int wall, int corner);
    bool reattachSecondCorner(int wall, int corner);
    bool moveFirstCornerTo(int wall, float x, float y);
    bool moveSecondCornerTo(int wall, float x, float y);

    // Appends a record; the caller then sets the remaining fields. Null for a missing wall.
    PlanWindow* addWindowRecord(int wall, float x, float y, float width, float depth, float dx,
                                float dy);
    PlanDoor* addDoorRecord(int wall, float x, float y, float width, float width2, float dx,
                            float dy);
    // Nearest opening of the wall whose segment lies within half its reach of
    // the point (a window reaches its depth); null when none. An opening
    // without a direction is never near.
    PlanWindow* windowNear(int wall, float x, float y);
    PlanDoor* doorNear(int wall, float x, float y, float reach);
    int wallOfWindow(const PlanWindow* window) const;
    int wallOfDoor(const PlanDoor* door) const;
    bool removeWindowRecord(const PlanWindow* window);
    // The record with this serial and, in `wall`, the wall holding it (-1 and
    // null when no wall holds one: the record was removed, or undo, redo, a
    // merge or a file read replaced the walls).
    PlanWindow* findWindow(int serial, int* wall = nullptr);
    PlanDoor* findDoor(int serial, int* wall = nullptr);
    // Takes the record out of whichever wall holds it and appends it to
    // `wall`, keeping its serial; null when either is missing.
    PlanWindow* moveWindowToWall(int serial, int wall);
    PlanDoor* moveDoorToWall(int serial, int wall);
    bool removeDoorRecord(const PlanDoor* door);

    // Stores the wall's length, then checks its openings: each stays at least
    // 1 unit below the wall's top, none overlap, none is wider than the wall,
    // and no two of a kind start within 1 unit of each other along the wall.
    bool validateWall(int wall);

    // Splits the wall at the foot of the point with a small gap; openings go
    // to the side they lie on. False when nothing was done.
    bool breakWall(int wall, float x, float y);

    PlanSnapshot snapshot() const;
    void restore(const PlanSnapshot& snapshot);

    // Listeners hear every change from here on, in the order they were added;
    // the model does not own them. A copy of the model starts without any.
    void addListener(PlanModelListener* listener);
    void removeListener(PlanModelListener* listener);

private:
    // The listener list; copying a model does not copy it.
    class Listeners
    {
    public:
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
        std::vector<PlanModelListener*> list;
    };
    template <class Call>
    void notify(Call call) const
    {
        for (PlanModelListener* l : std::vector<PlanModelListener*>(listeners_.list))
            call(*l);
    }

    void detach(int wall, int corner);
    void eraseCorner(std::map<int, PlanCorner>::iterator corner);
    void indexCorner(const PlanCorner& corner);
    void reindexCorners();
    void insertLink(PlanCorner& corner, const CornerLink& link);
    bool reattach(int wall, int corner, bool first);

    int nextWallId_ = 0;
    int nextCornerId_ = 0;
    // Never reset, so a serial names one record for the life of the model.
    int nextOpeningSerial_ = 1;
    std::map<int, PlanWall> walls_;
    std::map<int, PlanCorner> corners_;
    std::map<int, std::vector<OutlineSegment>> outlines_;
    // Corner ids by unit cell of their position, so that addCorner looks at
    // the few corners near a point instead of all of them.
    std::unordered_map<std::uint64_t, std::vector<int>> cornerCells_;
    Listeners listeners_;
};
