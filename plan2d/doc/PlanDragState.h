#pragma once

#include "plan2d/PlanGeometry.h"

class I2DSceneDraw;
struct PlanSceneState;

// Dragging what is selected: a left press on the selected window or door, on
// an end of the selected wall or on its middle grabs it; the undo step the
// press announces is pushed at the first move with travel; the release puts
// it down and merges the walls it touched. A click without travel changes
// nothing. The hover cursor shows what a press would grab.
class PlanDragState
{
public:
    PlanDragState(I2DSceneDraw& doc, PlanSceneState& state) : doc_(doc), s_(state) {}

    void press(PlanPoint pixel);
    // A left move with the button down; `travel` since the press.
    void drag(PlanPoint pixel, int travel);
    // The left release; `click` when it did not travel.
    void release(PlanPoint pixel, bool click);
    // Merges the walls an edit moved or touched, drops the selection when the
    // walls were rebuilt, and redraws.
    void finishEdit();
    // The move or rotate cursor over what a press would grab, else the arrow.
    void hoverCursor(PlanPoint pixel);

private:
    void pushPressStep();
    // The grabbed wall end's new wall, snapped, with its snap mark.
    void previewWallEnd(PlanPoint cursor);

    I2DSceneDraw& doc_;
    PlanSceneState& s_;
};
