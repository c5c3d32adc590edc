/*
 * Hands clicks and hovers to the document's placement of a pending window, which is checked first,
 * or a pending door. With neither pending, both return false.
 */
#include "plan2d/doc/PlanPlaceState.h"

#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanSceneState.h"

bool PlanPlaceState::click(PlanPoint p)
{
    if (s_.windowPlacementPending) {
        // A refused placement leaves the flag set, so later clicks try again.
        if (doc_.placeWindow(p, true))
            s_.windowPlacementPending = false;
        return true;
    }
    if (s_.doorPlacementPending) {
        if (doc_.placeDoor(p, true))
            s_.doorPlacementPending = false;
        return true;
    }
    return false;
}

bool PlanPlaceState::hover(PlanPoint p)
{
    if (s_.windowPlacementPending) {
        doc_.placeWindow(p, false);
        return true;
    }
    if (s_.doorPlacementPending) {
        doc_.placeDoor(p, false);
        return true;
    }
    return false;
}
