#pragma once

#include "plan2d/PlanGeometry.h"

class I2DSceneDraw;
struct PlanSceneState;

// Drawing a chain of walls: each left press adds a corner (the first one
// alone, then a wall from the last corner, one undo step each), snapped to a
// corner, a wall or an axis; between presses the next wall follows the cursor
// with its snap marks. A right press ends the chain and its click opens no menu.
class PlanDrawState
{
public:
    PlanDrawState(I2DSceneDraw& doc, PlanSceneState& state) : doc_(doc), s_(state) {}

    // A left press while drawing.
    void addPoint(PlanPoint pixel);
    // The wall from the last corner to the cursor, with its snap marks.
    void preview(PlanPoint cursor);
    // The view moved: the chain's start follows it on the window.
    void followView();
    // A right press while drawing: its click will close the chain without a menu.
    void endByRightPress();
    // The right release travelled: no click will close the chain.
    void forgetRightPress();
    // A right click after a right press that ended the chain: leaves drawing
    // and redraws. False when the press ended no chain.
    bool closeAfterRightPress();

private:
    I2DSceneDraw& doc_;
    PlanSceneState& s_;
};
