#pragma once

#include "input/IInputMsg.h"
#include "input/InputDispatcher.h"
#include "plan2d/PlanGeometry.h"
#include "plan2d/doc/I2DSceneDraw.h"
#include "plan2d/doc/PlanDragState.h"
#include "plan2d/doc/PlanDrawState.h"
#include "plan2d/doc/PlanMenuCommands.h"
#include "plan2d/doc/PlanPanZoom.h"
#include "plan2d/doc/PlanPlaceState.h"
#include "plan2d/doc/PlanSceneState.h"
#include "plan2d/doc/PlanSelectState.h"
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
// right-clicked item are dropped. The handlers delegate to one part per job
// (drawing, selecting, dragging, placing, moving the view), which share one
// state object. UI thread only.
class I2DScene
{
public:
    using CursorKind = PlanSceneState::CursorKind;
    static constexpr CursorKind CURSOR_ARROW = PlanSceneState::CURSOR_ARROW;
    static constexpr CursorKind CURSOR_MOVE = PlanSceneState::CURSOR_MOVE;
    static constexpr CursorKind CURSOR_ROTATE = PlanSceneState::CURSOR_ROTATE;
    static constexpr CursorKind CURSOR_CROSS = PlanSceneState::CURSOR_CROSS;
    using PopupKind = PlanSceneState::PopupKind;
    static constexpr PopupKind POPUP_START = PlanSceneState::POPUP_START;
    static constexpr PopupKind POPUP_NONE = PlanSceneState::POPUP_NONE;
    static constexpr PopupKind POPUP_NONE_AFTER_DRAW = PlanSceneState::POPUP_NONE_AFTER_DRAW;
    static constexpr PopupKind POPUP_WALL = PlanSceneState::POPUP_WALL;
    static constexpr PopupKind POPUP_DOOR = PlanSceneState::POPUP_DOOR;
    static constexpr PopupKind POPUP_WINDOW = PlanSceneState::POPUP_WINDOW;

    // What the last right click hit.
    using ClickedItem = PlanClickedItem;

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
    void afterEdit() { drag_.finishEdit(); }

    // Commands of the plan view's menu.
    void startDrawing() { commands_.startDrawing(); }
    // Ends the chain being drawn (a corner left without walls goes) and redraws.
    void endDrawing() { commands_.endDrawing(); }
    void clearPlan() { commands_.clearPlan(); }
    void requestWindowPlacement() { state_.windowPlacementPending = true; }
    void requestDoorPlacement() { state_.doorPlacementPending = true; }
    void setCadFollowsPan(bool follows) { state_.cadFollowsPan = follows; }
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
    int cursorKind() const { return state_.cursorKind; }
    int popupKind() const { return state_.popupKind; }
    bool drawing() const { return state_.drawing; }
    bool firstPointPending() const { return state_.firstPointPending; }
    bool windowPlacementPending() const { return state_.windowPlacementPending; }
    bool doorPlacementPending() const { return state_.doorPlacementPending; }
    bool cadFollowsPan() const { return state_.cadFollowsPan; }
    bool panning() const { return state_.panning; }
    int selectedWall() const { return state_.selectedWall; }
    bool wallSelected() const { return state_.wallSelected; }
    int selectedWindow() const { return state_.windowSelected ? state_.selectedWindow : 0; }
    int selectedDoor() const { return state_.doorSelected ? state_.selectedDoor : 0; }
    ClickedItem rightClickedItem() const { return state_.rightClickedItem; }
    PlanPoint rightClickPoint() const { return state_.rightClickPoint; }
    float defaultThickness() const { return state_.defaultThickness; }
    void setDefaultThickness(float units) { state_.defaultThickness = units; }
    const std::string& planPath() const { return planPath_; }
    void setPlanPath(const std::string& path) { planPath_ = path; }

    // Reads a plan file into the document (the selection goes with the old walls).
    bool loadPlanFile(const std::string& path) { return commands_.loadPlanFile(path); }
    // Drops every selection and the right-clicked item: the walls were replaced.
    void dropSelection() { state_.dropSelection(); }

private:
    friend class PlanMenuCommands;

    bool hasSelectedWall() const
    {
        return state_.wallSelected && doc_.plan().findWall(state_.selectedWall);
    }
    int selectedWallOrNone() const { return hasSelectedWall() ? state_.selectedWall : -1; }
    PlanPoint toPlan(PlanPoint pixel) const { return doc_.windowToWorld(pixel); }
    static PlanPoint at(const IInputMsg& m) { return {float(m.x), float(m.y)}; }
    // The serial of the right-clicked window (door), 0 when none was.
    int clickedWindowSerial() const
    {
        return state_.rightClickedItem.kind == ClickedItem::WINDOW ? state_.rightClickedItem.id : 0;
    }
    int clickedDoorSerial() const
    {
        return state_.rightClickedItem.kind == ClickedItem::DOOR ? state_.rightClickedItem.id : 0;
    }
    PlanWindow* clickedWindow(int* wall = nullptr);
    PlanDoor* clickedDoor(int* wall = nullptr);

    InputDispatcher dispatcher_;
    std::string planPath_;
    I2DSceneDraw doc_;
    PlanSceneState state_;
    PlanDrawState draw_{doc_, state_};
    PlanSelectState select_{doc_, state_};
    PlanDragState drag_{doc_, state_};
    PlanPlaceState place_{doc_, state_};
    PlanPanZoom view_{doc_, state_};
    PlanSizeEdits sizes_{doc_};
    PlanMenuCommands commands_{*this};
    bool handlersRegistered_ = false;
};
