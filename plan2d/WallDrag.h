#pragma once

#include "plan2d/PlanGeometry.h"

#include <vector>

class PlanModel;

// What a whole-wall drag keeps from its first move to its end: the line each
// end slides along and the wall that defines it (-1 none; -2 in both ids
// means not yet computed).
struct WallDragCache
{
    int wall1 = -2;
    int wall2 = -2;
    PlanLine slide1;
    PlanLine slide2;
};

// Moving walls by their handles, in plan units.
class WallDrag
{
public:
    // Moves the wall parallel to itself so that its line passes through the
    // point; each end slides along a neighbouring wall's line (which follows
    // it there), or across the wall when it has none. Openings move with
    // the wall's first corner.
    static void dragWall(PlanModel& plan, int wall, PlanPoint point, WallDragCache& cache);
    // Moves one end of the wall to the point; openings keep their distance
    // from the other end and take the new direction. Returns the wall's id.
    static int moveWallEnd(PlanModel& plan, int wall, int corner, PlanPoint point);
    // Runs the wall merge again for each listed wall that still exists,
    // finding it by the positions of its corners.
    static void mergeAfterEdit(PlanModel& plan, const std::vector<int>& walls);
};
