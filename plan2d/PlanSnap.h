#pragma once

#include "plan2d/PlanGeometry.h"

class PlanHitTest;

// Where a point being drawn lands: on a corner first, then (with a start) on
// a wall, then in line with the corners; else, near the start's x or y, in
// line with the start. Points are window pixels. Widget-free.
class PlanSnap
{
public:
    enum Kind { NONE = 0, CORNER = 1, WALL = 2, AXIS = 3 };

    // Pixels within which a drawn point takes the start's x or y.
    static constexpr float kStraighten = 10.f;

    // Moves `pixel` and returns the snap kind. Without a start (the first
    // point) only corner and axis snaps apply. The excluded corner and wall
    // are the ones being moved.
    static int snapDrawnPoint(const PlanHitTest& hits, PlanPoint& pixel, bool hasStart, PlanPoint start,
                              int excludedCorner, int excludedWall);
};
