/*
 * Two resets of the shared scene state: undo clears every mode and selection, while replaced walls
 * clear only the selections and the right-clicked item.
 */
#include "plan2d/doc/PlanSceneState.h"

void PlanSceneState::leaveEveryMode()
{
    drawing = false;
    firstPointPending = true;
    selectedWall = grabbedCorner = -1;
    wallSelected = wallDragging = wallEndDragging = panning = false;
    windowPlacementPending = doorPlacementPending = false;
    windowSelected = doorSelected = windowDragging = doorDragging = false;
    // Openings use 0 for none, where walls use -1.
    selectedWindow = selectedDoor = 0;
    cursorKind = CURSOR_ARROW;
    wallMoved = wallEndMoved = false;
    pressStepPending = false;
}

void PlanSceneState::dropSelection()
{
    selectedWall = grabbedCorner = -1;
    wallSelected = false;
    windowSelected = doorSelected = false;
    selectedWindow = selectedDoor = 0;
    rightClickedItem = {};
}
