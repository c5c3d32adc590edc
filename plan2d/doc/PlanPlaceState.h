#pragma once

#include "plan2d/PlanGeometry.h"

class I2DSceneDraw;
struct PlanSceneState;

// Placing a new window or door after its menu command: the opening follows
// the cursor over the walls and a left click puts it where it fits.
class PlanPlaceState
{
public:
    PlanPlaceState(I2DSceneDraw& doc, PlanSceneState& state) : doc_(doc), s_(state) {}

    // Puts the pending opening at the click; placing ends when it fits.
    // False when no placement is pending.
    bool click(PlanPoint pixel);
    // Shows the pending opening at the cursor. False when none is pending.
    bool hover(PlanPoint pixel);

private:
    I2DSceneDraw& doc_;
    PlanSceneState& s_;
};
