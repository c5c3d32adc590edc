#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanGeometry.h"

#include <vector>

// The unit symbols of windows and doors and their placement in the window.
// A template's x runs along the wall and its y across it.
class OpeningSymbol
{
public:
    static std::vector<OutlineSegment> windowTemplate();
    // The door's jambs, leaf and swing arc about the hinge (0.5, 0).
    static std::vector<OutlineSegment> doorTemplate();

    // The template scaled (`along` by `across` pixels, x negated when
    // `mirrored`), turned to the direction (dx, dy) and moved to `centre`.
    // Empty for a direction of (0, 0), which has no angle.
    static std::vector<OutlineSegment> place(const std::vector<OutlineSegment>& unit,
                                             PlanPoint centre, float dx, float dy, float along,
                                             float across, bool mirrored);

    // Direction of a window on the wall c1 -> c2: c1 - c2, turned so that dy >= 0.
    static PlanPoint windowDirection(PlanPoint c1, PlanPoint c2);
    // Direction of a door: from the corner with the larger x (on equal x, the
    // smaller y) to the other, so dx <= 0, and dy >= 0 when dx is 0.
    static PlanPoint doorDirection(PlanPoint c1, PlanPoint c2);
};
