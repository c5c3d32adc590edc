#pragma once

#include "plan2d/PlanGeometry.h"

class I2DSceneDraw;
struct PlanSceneState;

// Selecting with a click: a left click selects the window, door or wall under
// it and highlights it; a right click remembers what it hit and which menu
// it opens.
class PlanSelectState
{
public:
    PlanSelectState(I2DSceneDraw& doc, PlanSceneState& state) : doc_(doc), s_(state) {}

    // A left click drops the window and door selection; the wall under it
    // becomes the selected wall, not yet highlighted.
    void resetForClick(PlanPoint pixel);
    // Selects and highlights the window, door or wall under the click.
    void selectAt(PlanPoint pixel);
    // What a right click hit: the item, the selection and the menu kind.
    void rightClickAt(PlanPoint pixel);

private:
    I2DSceneDraw& doc_;
    PlanSceneState& s_;
};
