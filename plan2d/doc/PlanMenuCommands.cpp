/*
 * Carries out menu and document commands on the scene through its members. Each command first puts
 * the drawing flags and selection in the state it needs, then edits the plan through the document,
 * usually after pushUndo so the edit is one undo step. It finishes with a redraw, or with
 * afterEdit when walls were removed.
 */
#include "plan2d/doc/PlanMenuCommands.h"

#include "plan2d/doc/I2DScene.h"

// The wall comes first even when it is not found. A neighbour that shares both corners is listed
// twice, and a corner that cannot be found adds nothing.
std::vector<int> wallWithNeighbours(const PlanModel& plan, int wall)
{
    std::vector<int> walls{wall};
    const PlanWall* w = plan.findWall(wall);
    if (!w)
        return walls;
    for (int corner : {w->corner1, w->corner2})
        if (const PlanCorner* c = plan.findCorner(corner))
            for (const CornerLink& link : c->links)
                if (link.wallId != wall)
                    walls.push_back(link.wallId);
    return walls;
}

void PlanMenuCommands::undo()
{
    // Drawing, dragging and similar modes are left before the step is undone, so no mode keeps ids
    // from the plan it replaces.
    s_.leaveEveryMode();
    s_.doc_.undo();
    s_.doc_.plan().removeBareCorners(); // a chain's first corner may come back with the step
    s_.dropSelection();
    s_.doc_.draw();
}

void PlanMenuCommands::redo()
{
    s_.doc_.redo();
    s_.doc_.plan().removeBareCorners();
    s_.dropSelection();
    s_.doc_.draw();
}

bool PlanMenuCommands::loadPlanFile(const std::string& path)
{
    const bool read = s_.doc_.loadPlanFile(path);
    s_.dropSelection();
    s_.doc_.draw();
    return read;
}

void PlanMenuCommands::deleteWall(int wall)
{
    s_.drawing_ = false;
    s_.firstPointPending_ = true;
    s_.wallSelected_ = s_.wallDragging_ = s_.wallEndDragging_ = false;
    // The neighbours are gathered before the removal, while the corners still link to the wall, so
    // afterEdit can merge what it touched. No undo step is pushed here; callers do that.
    s_.touchedWalls_ = wallWithNeighbours(s_.doc_.plan(), wall);
    s_.doc_.plan().removeWall(wall);
    s_.afterEdit();
}

void PlanMenuCommands::startDrawing()
{
    s_.cursorKind_ = I2DScene::CURSOR_CROSS;
    s_.drawing_ = true;
    s_.firstPointPending_ = true;
    s_.wallSelected_ = false;
}

void PlanMenuCommands::endDrawing()
{
    s_.cursorKind_ = I2DScene::CURSOR_ARROW;
    s_.drawing_ = false;
    s_.doc_.plan().removeBareCorners();
    s_.doc_.draw();
}

void PlanMenuCommands::clearPlan()
{
    // Both ids are cleared before the plan is emptied, so neither one can name a wall that no
    // longer exists.
    s_.selectedWall_ = s_.grabbedCorner_ = -1;
    s_.doc_.pushUndo();
    s_.doc_.plan().clear();
    s_.dropSelection();
    endDrawing();
}

void PlanMenuCommands::deleteSelectedWall()
{
    if (!s_.hasSelectedWall())
        return;
    s_.doc_.pushUndo();
    deleteWall(s_.selectedWall_);
    s_.selectedWall_ = -1;
}

void PlanMenuCommands::breakSelectedWall()
{
    if (!s_.hasSelectedWall())
        return;
    s_.doc_.pushUndo();
    const PlanPoint p = s_.toPlan(s_.rightClickPoint_);
    s_.doc_.plan().breakWall(s_.selectedWall_, p.x, p.y);
    s_.doc_.draw();
    s_.dropSelection();
}

void PlanMenuCommands::deleteClickedWindow()
{
    if (!s_.clickedWindow())
        return;
    s_.doc_.pushUndo();
    s_.doc_.plan().removeWindowRecord(s_.clickedWindow()); // the snapshot copied, the record stays
    s_.rightClickedItem_ = {};
    s_.windowSelected_ = false;
    s_.doc_.draw();
}

void PlanMenuCommands::deleteClickedDoor()
{
    if (!s_.clickedDoor())
        return;
    s_.doc_.pushUndo();
    s_.doc_.plan().removeDoorRecord(s_.clickedDoor());
    s_.rightClickedItem_ = {};
    s_.doorSelected_ = false;
    s_.doc_.draw();
}

void PlanMenuCommands::toggleClickedDoorSide()
{
    if (!s_.clickedDoor())
        return;
    s_.doc_.pushUndo();
    PlanDoor* d = s_.clickedDoor();
    // Side 0 becomes 1 and any other value becomes 0.
    d->side = d->side ? 0 : 1;
    s_.doc_.draw();
}

void PlanMenuCommands::flipClickedDoorFacing()
{
    if (!s_.clickedDoor())
        return;
    s_.doc_.pushUndo();
    PlanDoor* d = s_.clickedDoor();
    // Reversing the direction and toggling facing together turns the door around along its wall.
    d->dx = -d->dx;
    d->dy = -d->dy;
    d->facing = d->facing ? 0 : 1;
}

void PlanMenuCommands::setSelectedWallThickness(float metres)
{
    // Negative thicknesses are ignored, and zero is let through.
    if (!s_.hasSelectedWall() || metres < 0.f)
        return;
    s_.doc_.pushUndo();
    s_.doc_.plan().setWallThicknessMetres(s_.selectedWall_, metres);
    s_.doc_.draw();
}
