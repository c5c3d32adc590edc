#pragma once

#include "plan2d/PlanModel.h"

namespace HOUSE3D {

/// Shape of a grid plan of equal rooms (plan units).
struct GridPlanOptions {
    float cellWidth = 300.0f;
    float cellDepth = 300.0f;
    float height = 280.0f;
    float thickness = 12.0f;
    float doorWidth = 80.0f;
    float doorHeight = 210.0f;
    float windowWidth = 0.0f; // 0: no windows
    float windowHeight = 0.0f;
    float windowSill = 0.0f;
};

/// rows x cols rooms; every wall runs along one cell edge; each room has a
/// door in the middle of its top edge and, when asked, a window in the middle
/// of its bottom edge. Wall outlines are rebuilt.
PlanModel makeGrid(int rows, int cols, const GridPlanOptions& options = GridPlanOptions());

} // namespace HOUSE3D
