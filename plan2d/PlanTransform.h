#pragma once

#include "plan2d/PlanGeometry.h"

// The plan view's transform between plan units and window pixels. Plan y
// grows downwards like window y; at zoom 1 without pan one unit is one pixel.
// Zooming scales about the centre of the client area.
class PlanTransform
{
public:
    float zoom = 1.f;  // window pixels per plan unit
    int panX = 0;      // plan units subtracted before zooming
    int panY = 0;
    int clientWidth = 0;
    int clientHeight = 0;

    int centreX() const { return clientWidth / 2; }
    int centreY() const { return clientHeight / 2; }

    PlanPoint worldToWindow(PlanPoint p) const;
    PlanPoint windowToWorld(PlanPoint p) const;
};
