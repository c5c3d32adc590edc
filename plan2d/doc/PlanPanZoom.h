#pragma once

#include "plan2d/PlanGeometry.h"

class I2DSceneDraw;
struct PlanSceneState;

// Moving the view: the wheel zooms about the cursor (the point under it stays
// put), the right button drags the plan, and the DXF underlay follows the pan
// unless that is switched off.
class PlanPanZoom
{
public:
    PlanPanZoom(I2DSceneDraw& doc, PlanSceneState& state) : doc_(doc), s_(state) {}

    // One wheel step in (`in`) or out, within the zoom's limits.
    void zoomAt(PlanPoint cursor, bool in);
    void startPan(PlanPoint pixel);
    void dragPan(PlanPoint pixel);
    void endPan();

private:
    I2DSceneDraw& doc_;
    PlanSceneState& s_;
};
