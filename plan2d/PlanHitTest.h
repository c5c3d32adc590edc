#pragma once

#include "plan2d/PlanGeometry.h"

class PlanModel;
class PlanTransform;
struct PlanCorner;

// Reach of the wall handles and of the three snaps, in plan units. The snaps
// shrink with zooms above 1; the grab radius never does.
struct PlanSnapDistances
{
    float grab = 10.f;
    float axis = 15.f;
    float corner = 20.f;
    float wall = 15.f;
};

// What lies under a window point and where a point being drawn snaps to.
// Points arrive and leave in window pixels; distances are compared in plan
// units through the transform. Nothing here changes the plan.
class PlanHitTest
{
public:
    PlanHitTest(PlanModel& plan, const PlanTransform& transform, const PlanSnapDistances& reach);

    // Nearest wall whose centre-line foot lies within the wall; without
    // `nearestAnywhere` only walls whose body holds the point compete. -1 for none.
    int wallAt(PlanPoint pixel, bool nearestAnywhere) const;
    // As wallAt over the body only, skipping `excludedWall` (-1 skips none).
    int wallNear(PlanPoint pixel, int excludedWall) const;
    // Serial of the window (door) under the point, 0 for none.
    int windowAt(PlanPoint pixel) const;
    int doorAt(PlanPoint pixel) const;
    // 1 when the point is within the grab radius of the wall's midpoint, else -1.
    int wallMidpointHit(int wall, PlanPoint pixel) const;
    // The corner of the wall end within the grab radius (the nearer end), or -1.
    int wallEndHit(int wall, PlanPoint pixel) const;
    PlanPoint cornerInWindow(int corner) const;
    PlanPoint firstCornerInWindow(int wall) const;

    // Moves the point onto the nearest corner within the corner snap; the
    // excluded corner still counts when other walls end at it.
    bool snapToCorner(PlanPoint& pixel, int excludedCorner) const;
    // Moves the end of a wall drawn from `previous` onto the nearest wall,
    // squaring the new wall when it comes out nearly vertical or horizontal.
    // 1 when snapped, -1 when no wall is near.
    int snapOntoWall(PlanPoint previous, PlanPoint& pixel, int excludedWall) const;
    // Aligns the point with the corners' x and y: -1 (result (99999, 99999)),
    // 0 x aligned, 1 y aligned, 2 both.
    int snapToAxes(PlanPoint pixel, PlanPoint& result, int excludedCorner) const;
    // Moves the point onto the centre line of the wall whose body holds it.
    int snapToWallFoot(PlanPoint& pixel) const;

private:
    // The wall's two corners; false for a missing wall or corner.
    bool endsOf(int wall, const PlanCorner*& c1, const PlanCorner*& c2) const;
    float scaled(float distance) const;
    float distanceToWall(PlanPoint point, int wall) const;

    PlanModel& plan_;
    const PlanTransform& transform_;
    const PlanSnapDistances& reach_;
};
