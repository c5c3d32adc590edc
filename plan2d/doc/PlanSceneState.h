#pragma once

#include "plan2d/PlanGeometry.h"
#include "plan2d/WallDrag.h"

#include <vector>

// What the last right click on the plan hit.
struct PlanClickedItem
{
    enum Kind { NONE, WALL, WINDOW, DOOR };
    Kind kind = NONE;
    int id = -1; // wall id, or the opening's serial
};

// The plan scene's modes and selection, shared by its draw, select, drag,
// place and pan/zoom parts and its menu commands. One object, owned by the
// scene, so every part sees the same mode and the same selection.
struct PlanSceneState
{
    enum CursorKind { CURSOR_ARROW = 0, CURSOR_MOVE = 1, CURSOR_ROTATE = 2, CURSOR_CROSS = 3 };
    enum PopupKind { POPUP_START = -2, POPUP_NONE = -1, POPUP_NONE_AFTER_DRAW = 0, POPUP_WALL = 1,
                     POPUP_DOOR = 2, POPUP_WINDOW = 3 };

    // Leaves every mode and selection (undo).
    void leaveEveryMode();
    // Drops every selection and the right-clicked item: the walls were replaced.
    void dropSelection();
    // A press grabbed a selected window, door, wall or wall end.
    bool dragging() const { return windowDragging || doorDragging || wallDragging || wallEndDragging; }
    bool placementPending() const { return windowPlacementPending || doorPlacementPending; }

    // Window pixels: the start of the wall being drawn, or where the pan began.
    PlanPoint start;
    PlanPoint startInPlan; // plan units: the start of the wall being drawn
    int panStartX = 0, panStartY = 0;
    int panUnderlayDeltaX = 0, panUnderlayDeltaY = 0;
    int cursorKind = CURSOR_ARROW;
    WallDragCache moveScratch;
    bool wallMoved = false;
    bool wallEndMoved = false;
    bool drawing = false;
    bool drawingEndedByRightPress = false;
    bool firstPointPending = true;
    bool doorPlacementPending = false;
    bool windowPlacementPending = false;
    bool doorDragging = false;
    bool doorSelected = false;
    int selectedDoor = 0;
    bool windowDragging = false;
    bool windowSelected = false;
    int selectedWindow = 0;
    bool wallSelected = false;
    bool wallDragging = false;
    bool wallEndDragging = false;
    // The undo step a press announces is pushed at the first move with travel.
    bool pressStepPending = false;
    int selectedWall = -1;
    int grabbedCorner = -1;
    PlanPoint rightClickPoint;
    bool panning = false;
    bool cadFollowsPan = true;
    int popupKind = POPUP_NONE;
    PlanClickedItem rightClickedItem;
    float defaultThickness = 20.f;
    // The walls an edit touched, merged when it ends.
    std::vector<int> touchedWalls;
};
