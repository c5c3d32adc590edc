// Placing and dragging openings and walls.
#include "plan2d/doc/I2DSceneDraw.h"

#include "plan2d/OpeningSymbol.h"
#include "platform/win_gui/DeviceContext.h"

namespace {

// Red marks an opening drag the wall accepts, yellow one it rejects, and blue a placement preview.
constexpr DcColour kRed{255, 0, 0};
constexpr DcColour kBlue{0, 0, 255};
constexpr DcColour kYellow{255, 255, 0};

PlanPoint positionOf(const PlanCorner& c) { return {c.x, c.y}; }

// The wall's corner positions; false for a wall that is gone.
bool endsOf(const PlanModel& plan, int wall, PlanPoint& c1, PlanPoint& c2)
{
    // Each lookup is chained, so a missing wall or either missing corner gives false.
    const PlanWall* w = plan.findWall(wall);
    const PlanCorner* a = w ? plan.findCorner(w->corner1) : nullptr;
    const PlanCorner* b = w ? plan.findCorner(w->corner2) : nullptr;
    if (!a || !b)
        return false;
    c1 = positionOf(*a);
    c2 = positionOf(*b);
    return true;
}

// The foot on the wall's line, or `point` itself when the line has no length.
PlanPoint footOrPoint(PlanPoint point, PlanPoint c1, PlanPoint c2)
{
    PlanPoint foot;
    return perpendicularFoot(point, c1, c2, foot) ? foot : point;
}

} // namespace

void I2DSceneDraw::showOpeningPreview(const DcColour& pen, const std::vector<OutlineSegment>& unit,
                                      int wall, PlanPoint at, PlanPoint direction, float along,
                                      float across, int side, float width)
{
    // The symbol's along and across sizes are plan units, so they are scaled by the zoom to
    // pixels.
    const float z = transform_.zoom;
    paint([&](DeviceContext& dc) {
        // A full redraw comes first, which wipes the previous preview before the symbol is drawn
        // over it.
        painter_.fullRedraw(dc);
        dc.selectPen(pen);
        painter_.drawOpeningSymbol(unit, dc, transform_.worldToWindow(at), direction.x, direction.y,
                          along * z, across * z, side);
        painter_.drawOpeningDimensionsOn(dc, wall, at, direction.x, direction.y, width);
    });
}

bool I2DSceneDraw::placeWindow(PlanPoint where, bool commit)
{
    // Returns false with nothing drawn when no wall is under the cursor.
    const int wall = hits().wallAt(where, true);
    PlanPoint c1, c2;
    if (wall < 0 || !endsOf(plan_, wall, c1, c2))
        return false;
    const PlanPoint dir = OpeningSymbol::windowDirection(c1, c2);
    // The window sits on the wall's line at the foot from the cursor.
    const PlanPoint at = footOrPoint(transform_.windowToWorld(where), c1, c2);
    const float width = defaultWindowWidth * kUnitsPerMetre;
    // The window's depth is the wall's thickness, so its symbol spans the wall.
    const float depth = plan_.findWall(wall)->thickness;
    showOpeningPreview(kBlue, windowTemplate_, wall, at, dir, width, depth, 1, width);
    // The preview is shown whether or not the window is committed. The undo step is pushed before
    // the record is added, so undo removes the window.
    if (commit) {
        pushUndo();
        PlanWindow* w = plan_.addWindowRecord(wall, at.x, at.y, width, depth, dir.x, dir.y);
        // Height and sill are converted from the metre defaults into plan units.
        w->height = defaultWindowHeight * kUnitsPerMetre;
        w->sill = defaultSill * kUnitsPerMetre;
    }
    return true;
}

bool I2DSceneDraw::placeDoor(PlanPoint where, bool commit)
{
    const int wall = hits().wallAt(where, true);
    PlanPoint c1, c2;
    if (wall < 0 || !endsOf(plan_, wall, c1, c2))
        return false;
    const PlanPoint dir = OpeningSymbol::doorDirection(c1, c2);
    const PlanPoint at = footOrPoint(transform_.windowToWorld(where), c1, c2);
    const float width = defaultDoorWidth * kUnitsPerMetre;
    // The door's symbol spans its width both along and across the wall.
    showOpeningPreview(kBlue, doorTemplate_, wall, at, dir, width, width, 1, width);
    if (commit) {
        pushUndo();
        PlanDoor* d = plan_.addDoorRecord(wall, at.x, at.y, width, width, dir.x, dir.y);
        d->height = defaultDoorHeight * kUnitsPerMetre;
    }
    return true;
}

bool I2DSceneDraw::dragWindow(int serial, PlanPoint where)
{
    const int wall = hits().wallAt(where, true);
    PlanPoint c1, c2;
    if (wall < 0 || !endsOf(plan_, wall, c1, c2))
        return false;
    // Looks the window up by serial and moves it onto the hit wall.
    PlanWindow* w = plan_.moveWindowToWall(serial, wall);
    if (!w)
        return false; // the record is gone
    const PlanPoint dir = OpeningSymbol::windowDirection(c1, c2);
    PlanPoint foot;
    // On a wall with no length the window keeps its position instead of jumping to the cursor.
    if (perpendicularFoot(transform_.windowToWorld(where), c1, c2, foot)) {
        w->x = foot.x;
        w->y = foot.y;
    }
    w->dx = dir.x;
    w->dy = dir.y;
    // The depth is updated to the new wall's thickness.
    w->depth = plan_.findWall(wall)->thickness;
    // The wall's validation picks the pen: red when the wall accepts the opening, yellow when it
    // does not.
    const bool accepted = plan_.validateWall(wall);
    showOpeningPreview(accepted ? kRed : kYellow, windowTemplate_, wall, {w->x, w->y},
                       {w->dx, w->dy}, w->width, w->depth, 1, w->width);
    return true;
}

bool I2DSceneDraw::dragDoor(int serial, PlanPoint where)
{
    const int wall = hits().wallAt(where, true);
    PlanPoint c1, c2;
    if (wall < 0 || !endsOf(plan_, wall, c1, c2))
        return false;
    PlanDoor* d = plan_.moveDoorToWall(serial, wall);
    if (!d)
        return false;
    PlanPoint dir = OpeningSymbol::doorDirection(c1, c2);
    // A facing of 0 flips the door's direction.
    if (d->facing == 0)
        dir = dir * -1.f;
    const PlanPoint at = footOrPoint(transform_.windowToWorld(where), c1, c2);
    d->x = at.x;
    d->y = at.y;
    d->dx = dir.x;
    d->dy = dir.y;
    // width2 is kept equal to the width, which is also the symbol's across size.
    d->width2 = d->width;
    const bool accepted = plan_.validateWall(wall);
    showOpeningPreview(accepted ? kRed : kYellow, doorTemplate_, wall, at, {d->dx, d->dy},
                       d->width, d->width2, d->side, d->width);
    return true;
}

void I2DSceneDraw::dragWall(int wall, PlanPoint where, WallDragCache& cache)
{
    // The pixel is converted to plan units. The cache carries state between the calls of one drag.
    WallDrag::dragWall(plan_, wall, transform_.windowToWorld(where), cache);
}

int I2DSceneDraw::moveWallEnd(int wall, int corner, PlanPoint where)
{
    // The returned wall id is what the caller keeps as its selection.
    return WallDrag::moveWallEnd(plan_, wall, corner, transform_.windowToWorld(where));
}

void I2DSceneDraw::mergeAfterEdit(const std::vector<int>& walls)
{
    WallDrag::mergeAfterEdit(plan_, walls);
    // Redraws after the merge, since merging replaces the wall records.
    draw();
}
