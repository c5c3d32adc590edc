#pragma once

// The benchmarks' grid plans: rows x cols rooms of 3 m, walls 12 thick and
// 280 high along every cell edge, and a door in the middle of each room's
// top edge.

#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"

inline constexpr float kCell = 300.0f;

// rows x cols rooms; every wall runs along one cell edge, and each room has
// a door in the middle of its top edge.
inline PlanModel makeGrid(int rows, int cols)
{
    PlanModel plan;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            plan.addWallBetween({c * kCell, r * kCell}, {(c + 1) * kCell, r * kCell}, 12.0f, 280.0f);
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r < rows; ++r)
            plan.addWallBetween({c * kCell, r * kCell}, {c * kCell, (r + 1) * kCell}, 12.0f, 280.0f);
    // The first rows * cols walls are the top edges of the rooms.
    for (int w = 0; w < rows * cols; ++w) {
        const PlanWall* wall = plan.findWall(w);
        const PlanCorner* a = plan.findCorner(wall->corner1);
        const PlanCorner* b = plan.findCorner(wall->corner2);
        plan.addDoorRecord(w, (a->x + b->x) / 2, (a->y + b->y) / 2, 80, 0, 1, 0)->height = 210;
    }
    rebuildWallOutlines(plan);
    return plan;
}

