#include "house3d/GridPlan.h"

#include "plan2d/WallOutline.h"

namespace HOUSE3D {

PlanModel makeGrid(int rows, int cols, const GridPlanOptions& o)
{
    PlanModel plan;
    const float w = o.cellWidth, d = o.cellDepth;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            plan.addWallBetween({c * w, r * d}, {(c + 1) * w, r * d}, o.thickness, o.height);
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r < rows; ++r)
            plan.addWallBetween({c * w, r * d}, {c * w, (r + 1) * d}, o.thickness, o.height);
    // The first (rows + 1) * cols walls are the horizontal ones, row by row:
    // room (r, c) has wall r * cols + c above it and (r + 1) * cols + c below.
    auto middle = [&plan](int wall, float& x, float& y) {
        const PlanWall* pw = plan.findWall(wall);
        const PlanCorner* a = plan.findCorner(pw->corner1);
        const PlanCorner* b = plan.findCorner(pw->corner2);
        x = (a->x + b->x) / 2;
        y = (a->y + b->y) / 2;
    };
    for (int wall = 0; wall < rows * cols; ++wall) {
        float x, y;
        middle(wall, x, y);
        plan.addDoorRecord(wall, x, y, o.doorWidth, 0, 1, 0)->height = o.doorHeight;
    }
    if (o.windowWidth > 0)
        for (int wall = cols; wall < (rows + 1) * cols; ++wall) {
            float x, y;
            middle(wall, x, y);
            PlanWindow* win = plan.addWindowRecord(wall, x, y, o.windowWidth, o.thickness, 1, 0);
            win->height = o.windowHeight;
            win->sill = o.windowSill;
        }
    rebuildWallOutlines(plan);
    return plan;
}

} // namespace HOUSE3D
