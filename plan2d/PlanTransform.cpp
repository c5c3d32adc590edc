/*
 * Converts points between plan units and window pixels; each function undoes the other.
 */
#include "plan2d/PlanTransform.h"

PlanPoint PlanTransform::worldToWindow(PlanPoint p) const
{
    const float cx = static_cast<float>(centreX());
    const float cy = static_cast<float>(centreY());
    // With zoom 2, centre (400,300) and pan (10,0), plan point (210,300) maps to window (0,300).
    return {cx + (p.x - static_cast<float>(panX) - cx) * zoom,
            cy + (p.y - static_cast<float>(panY) - cy) * zoom};
}

PlanPoint PlanTransform::windowToWorld(PlanPoint p) const
{
    const float cx = static_cast<float>(centreX());
    const float cy = static_cast<float>(centreY());
    return {cx + (p.x - cx) / zoom + static_cast<float>(panX),
            cy + (p.y - cy) / zoom + static_cast<float>(panY)};
}
