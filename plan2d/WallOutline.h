#pragma once

#include "plan2d/OutlineSegment.h"

#include <vector>

class PlanModel;

// The outline of one wall, appended to `out`, in this order: side A (the side
// along the normal of corner1 -> corner2) from corner 1 to corner 2; side B
// back from corner 2 to corner 1; the cap of a free corner 1, then of a free
// corner 2; then the closing steps down to a thinner wall running on in line,
// those at corner 1 first, each corner's side A step before its side B step.
// At a joined end a side meets the offset line of the neighbour it faces (the
// next wall around the corner on its left turn, the previous on its right),
// or ends square when the two lines are parallel. A missing wall adds nothing.
void computeWallOutline(const PlanModel& plan, int wall, std::vector<OutlineSegment>& out);

// Recomputes every wall's outline into the plan's outline map. False, with
// the map left empty, when the plan has no wall (the plan document then keeps
// its dirty flag set).
bool rebuildWallOutlines(PlanModel& plan);
