/*
 * Turns clicks into selection on the shared scene state through the document's hit tests. A left
 * click runs resetForClick and then selectAt, which uses the wall that the reset found. A right
 * click does both in rightClickAt and also sets the popup kind. Windows are tested before doors
 * and doors before walls, so an opening inside a wall wins.
 */
#include "plan2d/doc/PlanSelectState.h"

#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanSceneState.h"

void PlanSelectState::resetForClick(PlanPoint p)
{
    s_.windowSelected = s_.doorSelected = false;
    s_.selectedWindow = s_.selectedDoor = 0;
    // The wall is only recorded here; selectAt highlights it unless an opening is hit.
    s_.selectedWall = doc_.hits().wallAt(p, false);
    s_.wallSelected = false;
}

void PlanSelectState::selectAt(PlanPoint p)
{
    PlanHitTest hits = doc_.hits();
    if (const int window = hits.windowAt(p)) {
        doc_.draw();
        doc_.highlightWindow(window);
        s_.windowSelected = true;
        s_.selectedWindow = window;
        s_.selectedWall = -1;
    } else if (const int door = hits.doorAt(p)) {
        doc_.draw();
        doc_.highlightDoor(door);
        s_.doorSelected = true;
        s_.selectedDoor = door;
        s_.selectedWall = -1;
    } else if (s_.selectedWall >= 0) {
        doc_.highlightWall(s_.selectedWall);
        s_.wallSelected = true;
    } else {
        doc_.draw();
    }
}

void PlanSelectState::rightClickAt(PlanPoint p)
{
    s_.rightClickPoint = p;
    PlanHitTest hits = doc_.hits();
    if (const int window = hits.windowAt(p)) {
        doc_.draw();
        doc_.highlightWindow(window);
        s_.popupKind = PlanSceneState::POPUP_WINDOW;
        s_.rightClickedItem = {PlanClickedItem::WINDOW, window};
    } else if (const int door = hits.doorAt(p)) {
        doc_.draw();
        doc_.highlightDoor(door);
        s_.popupKind = PlanSceneState::POPUP_DOOR;
        s_.rightClickedItem = {PlanClickedItem::DOOR, door};
    } else {
        // Cleared first so that a miss on everything leaves no stale item; popupKind then keeps
        // its earlier value.
        s_.rightClickedItem = {};
        s_.selectedWall = hits.wallAt(p, false);
        if (s_.selectedWall >= 0) {
            doc_.highlightWall(s_.selectedWall);
            s_.wallSelected = true;
            s_.popupKind = PlanSceneState::POPUP_WALL;
            s_.rightClickedItem = {PlanClickedItem::WALL, s_.selectedWall};
        }
    }
}
