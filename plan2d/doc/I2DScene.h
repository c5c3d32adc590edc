#pragma once

#include "input/IInputMsg.h"
#include "input/InputDispatcher.h"
#include "plan2d/PlanGeometry.h"
#include "plan2d/WallDrag.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanMenuCommands.h"
#include "plan2d/doc/PlanSizeEdits.h"

#include <string>
#include <vector>

// The plan scene: turns the plan view's input into edits of its plan
// document. Draws chains of walls with snapping, selects and drags walls,
// wall ends, doors and windows, places new openings, pans with the right
// button, zooms with the wheel and decides which context menu a right click
// opens. The view's menu commands work on the selection and modes kept here.
// Openings are held by their record's serial; whenever the walls are
// replaced (undo, redo, a merge, a file read, a clear) the selection and the
// right-clicked item are dropped. UI thread only.
class I2DScene
{
public:
    enum CursorKind { CURSOR_ARROW = 0, CURSOR_MOVE = 1, CURSOR_ROTATE = 2, CURSOR_CROSS = 3 };
    enum PopupKind { POPUP_START = -2, POPUP_NONE = -1, POPUP_NONE_AFTER_DRAW = 0, POPUP_WALL = 1,
                     POPUP_DOOR = 2, POPUP_WINDOW = 3 };

    // What the last right click hit.
    struct ClickedItem
    {
        enum Kind { NONE, WALL, WINDOW, DOOR };
        Kind kind = NONE;
        int id = -1; // wall id, or the opening's serial
    };

    I2DScene();
    ~I2DScene();
    I2DScene(const I2DScene&) = delete;
    I2DScene& operator=(const I2DScene&) = delete;

    I2DSceneDraw& document() { return doc_; }
    const I2DSceneDraw& document() const { return doc_; }
    InputDispatcher& dispatcher() { return dispatcher_; }

    // The eleven filtered handlers (the view's first paint); only once.
    void registerInputHandlers();
    bool handlersRegistered() const { return handlersRegistered_; }

    // Input handlers.
    void onLeftDown(IInputMsg message);
    void onLeftUp(IInputMsg message);
    void onHover(IInputMsg message);
    void onLeftClick(IInputMsg message);
    void onLeftDrag(IInputMsg message);
    void onDeleteKey(IInputMsg message);
    void onWheel(IInputMsg message);
    void onRightDown(IInputMsg message);
    void onRightDrag(IInputMsg message);
    void onRightUp(IInputMsg message);
    void onRightClick(IInputMsg message);

    // Leaves every mode and selection, undoes one step and redraws.
    void undo() { commands_.undo(); }
    // Redoes one step and redraws.
    void redo() { commands_.redo(); }
    void deleteWall(int wall) { commands_.deleteWall(wall); }
    void afterEdit();

    // Commands of the plan view's menu.
    void startDrawing() { commands_.startDrawing(); }
    // Ends the chain being drawn (a corner left without walls goes) and redraws.
    void endDrawing() { commands_.endDrawing(); }
    void clearPlan() { commands_.clearPlan(); }
    void requestWindowPlacement() { windowPlacementPending_ = true; }
    void requestDoorPlacement() { doorPlacementPending_ = true; }
    void setCadFollowsPan(bool follows) { cadFollowsPan_ = follows; }
    void deleteSelectedWall() { commands_.deleteSelectedWall(); }
    void breakSelectedWall() { commands_.breakSelectedWall(); }
    void deleteClickedWindow() { commands_.deleteClickedWindow(); }
    void deleteClickedDoor() { commands_.deleteClickedDoor(); }
    void toggleClickedDoorSide() { commands_.toggleClickedDoorSide(); }
    void flipClickedDoorFacing() { commands_.flipClickedDoorFacing(); }
    // Thickness of the selected wall in metres; no check, nothing for a
    // negative value or no selected wall.
    void setSelectedWallThickness(float metres) { commands_.setSelectedWallThickness(metres); }

    // Size edits in metres: a negative value or no target does nothing;
    // otherwise one undo step, the change, and on a refusal the message and
    // the old value back.
    void editWallHeight(float metres) { sizes_.editWallHeight(selectedWallOrNone(), metres); }
    void editWindowHeight(float metres) { sizes_.editWindowHeight(clickedWindowSerial(), metres); }
    void editWindowWidth(float metres) { sizes_.editWindowWidth(clickedWindowSerial(), metres); }
    void editWindowSillHeight(float metres) { sizes_.editWindowSillHeight(clickedWindowSerial(), metres); }
    void editDoorHeight(float metres) { sizes_.editDoorHeight(clickedDoorSerial(), metres); }
    void editDoorWidth(float metres) { sizes_.editDoorWidth(clickedDoorSerial(), metres); }

    // The start values of the size commands in metres, -1 without a target.
    float selectedWallHeightMetres() const { return sizes_.wallHeightMetres(selectedWallOrNone()); }
    float selectedWallThicknessMetres() const { return sizes_.wallThicknessMetres(selectedWallOrNone()); }
    float clickedWindowHeightMetres() { return sizes_.windowHeightMetres(clickedWindowSerial()); }
    float clickedWindowWidthMetres() { return sizes_.windowWidthMetres(clickedWindowSerial()); }
    float clickedWindowSillMetres() { return sizes_.windowSillMetres(clickedWindowSerial()); }
    float clickedDoorHeightMetres() { return sizes_.doorHeightMetres(clickedDoorSerial()); }
    float clickedDoorWidthMetres() { return sizes_.doorWidthMetres(clickedDoorSerial()); }

    // State read by the view and the main frame.
    int cursorKind() const { return cursorKind_; }
    int popupKind() const { return popupKind_; }
    bool drawing() const { return drawing_; }
    bool firstPointPending() const { return firstPointPending_; }
    bool windowPlacementPending() const { return windowPlacementPending_; }
    bool doorPlacementPending() const { return doorPlacementPending_; }
    bool cadFollowsPan() const { return cadFollowsPan_; }
    bool panning() const { return panning_; }
    int selectedWall() const { return selectedWall_; }
    bool wallSelected() const { return wallSelected_; }
    int selectedWindow() const { return windowSelected_ ? selectedWindow_ : 0; }
    int selectedDoor() const { return doorSelected_ ? selectedDoor_ : 0; }
    ClickedItem rightClickedItem() const { return rightClickedItem_; }
    PlanPoint rightClickPoint() const { return rightClickPoint_; }
    float defaultThickness() const { return defaultThickness_; }
    void setDefaultThickness(float units) { defaultThickness_ = units; }
    const std::string& planPath() const { return planPath_; }
    void setPlanPath(const std::string& path) { planPath_ = path; }

    // Reads a plan file into the document (the selection goes with the old walls).
    bool loadPlanFile(const std::string& path) { return commands_.loadPlanFile(path); }
    // Drops every selection and the right-clicked item: the walls were replaced.
    void dropSelection();

private:
    friend class PlanMenuCommands;

    // Pulls a point being drawn onto a corner, a wall or an axis; without a
    // start (first point) only corner and axis snaps. Returns the snap kind
    // (1 corner, 2 wall, 3 axis, 0 none).
    int snapPoint(PlanPoint& pixel, bool hasStart, PlanPoint start, int excludedCorner,
                  int excludedWall);
    void drawPreview(PlanPoint cursor);
    void drawWallEndPreview(PlanPoint cursor);
    void leaveEveryMode();
    bool hasSelectedWall() const { return wallSelected_ && doc_.plan().findWall(selectedWall_); }
    int selectedWallOrNone() const { return hasSelectedWall() ? selectedWall_ : -1; }
    // The undo step a press announces is pushed at the first move with travel.
    void pushPressStep();
    PlanPoint toPlan(PlanPoint pixel) const { return doc_.windowToWorld(pixel); }
    static PlanPoint at(const IInputMsg& m) { return {float(m.x), float(m.y)}; }
    // The serial of the right-clicked window (door), 0 when none was.
    int clickedWindowSerial() const
    {
        return rightClickedItem_.kind == ClickedItem::WINDOW ? rightClickedItem_.id : 0;
    }
    int clickedDoorSerial() const
    {
        return rightClickedItem_.kind == ClickedItem::DOOR ? rightClickedItem_.id : 0;
    }
    PlanWindow* clickedWindow(int* wall = nullptr);
    PlanDoor* clickedDoor(int* wall = nullptr);

    std::vector<int> wallIds_;
    InputDispatcher dispatcher_;
    std::string planPath_;
    I2DSceneDraw doc_;
    PlanSizeEdits sizes_{doc_};
    PlanMenuCommands commands_{*this};

    PlanPoint start_;       // window pixels
    PlanPoint startInPlan_; // plan units
    int panStartX_ = 0, panStartY_ = 0;
    int panUnderlayDeltaX_ = 0, panUnderlayDeltaY_ = 0;
    int cursorKind_ = CURSOR_ARROW;
    WallDragCache moveScratch_;
    bool wallMoved_ = false;
    bool wallEndMoved_ = false;
    bool drawing_ = false;
    bool drawingEndedByRightPress_ = false;
    bool firstPointPending_ = true;
    bool doorPlacementPending_ = false;
    bool windowPlacementPending_ = false;
    bool doorDragging_ = false;
    bool doorSelected_ = false;
    int selectedDoor_ = 0;
    bool windowDragging_ = false;
    bool windowSelected_ = false;
    int selectedWindow_ = 0;
    bool wallSelected_ = false;
    bool wallDragging_ = false;
    bool wallEndDragging_ = false;
    bool pressStepPending_ = false;
    int selectedWall_ = -1;
    int grabbedCorner_ = -1;
    PlanPoint rightClickPoint_;
    bool panning_ = false;
    bool cadFollowsPan_ = true;
    int popupKind_ = POPUP_NONE;
    ClickedItem rightClickedItem_;
    float defaultThickness_ = 20.f;
    std::vector<int> touchedWalls_;
    bool handlersRegistered_ = false;
};
