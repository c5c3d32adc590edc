/*
 * Tries the snaps in priority order and returns at the first that applies; straightening against
 * the start is a fallback that still reports NONE.
 */
#include "plan2d/PlanSnap.h"

#include "plan2d/PlanHitTest.h"

#include <cmath>

int PlanSnap::snapDrawnPoint(const PlanHitTest& hits, PlanPoint& p, bool hasStart, PlanPoint start,
                             int excludedCorner, int excludedWall)
{
    if (hits.snapToCorner(p, excludedCorner))
        return CORNER;
    if (hasStart && hits.snapOntoWall(start, p, excludedWall) == 1)
        return WALL;
    PlanPoint aligned;
    if (hits.snapToAxes(p, aligned, excludedCorner) != -1) {
        p = aligned;
        return AXIS;
    }
    if (hasStart) {
        // Only one axis straightens, x first: start (100,50) and point (106,57) give (100,57).
        if (std::fabs(p.x - start.x) < kStraighten)
            p.x = start.x;
        else if (std::fabs(p.y - start.y) < kStraighten)
            p.y = start.y;
    }
    return NONE;
}
