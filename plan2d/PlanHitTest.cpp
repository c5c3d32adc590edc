/*
 * Answers where window pixels land on the plan: which wall, window, door, corner or wall end is
 * under the pointer, and where a point should snap while drawing. Each query converts the pixel to
 * world coordinates through the transform, measures against walls and corners read from the model,
 * and converts any moved point back to pixels. Snap reaches come from PlanSnapDistances; scaled()
 * shrinks the corner, wall and axis reaches as the zoom grows above 1, while grab is used as
 * given.
 */
#include "plan2d/PlanHitTest.h"

#include "plan2d/PlanModel.h"
#include "plan2d/PlanTransform.h"

#include <cmath>

namespace {

// Distances at or beyond this are not hits; it lies below kFarDistance, so a wall whose foot
// misses its segment never wins.
constexpr float kNoWall = 9999.f;
// Corners farther than this are never snapped to or aligned with.
constexpr float kSnapHorizon = 1000.f;
constexpr float kPi = 3.1415926f;

PlanPoint positionOf(const PlanCorner& c) { return {c.x, c.y}; }

} // namespace

PlanHitTest::PlanHitTest(PlanModel& plan, const PlanTransform& transform,
                         const PlanSnapDistances& reach)
    : plan_(plan), transform_(transform), reach_(reach)
{
}

bool PlanHitTest::endsOf(int wall, const PlanCorner*& c1, const PlanCorner*& c2) const
{
    const PlanWall* w = plan_.findWall(wall);
    c1 = w ? plan_.findCorner(w->corner1) : nullptr;
    c2 = w ? plan_.findCorner(w->corner2) : nullptr;
    return c1 && c2;
}

float PlanHitTest::scaled(float distance) const
{
    // A zoom above 1 divides the reach, so 20 at zoom 4 becomes 5; at zoom 1 or below it is
    // unchanged.
    return transform_.zoom > 1.f ? distance / transform_.zoom : distance;
}

float PlanHitTest::distanceToWall(PlanPoint point, int wall) const
{
    const PlanCorner *c1, *c2;
    if (!endsOf(wall, c1, c2))
        return kFarDistance;
    return distanceToSegment(point, positionOf(*c1), positionOf(*c2));
}

int PlanHitTest::wallAt(PlanPoint pixel, bool nearestAnywhere) const
{
    const PlanPoint p = transform_.windowToWorld(pixel);
    int best = -1;
    float bestDistance = kFarDistance;
    for (const auto& [id, w] : plan_.walls()) {
        const float d = distanceToWall(p, id);
        // Without nearestAnywhere a wall counts only when the point lies within half its
        // thickness; with it, the nearest wall whose foot falls on it wins, however thick.
        if (!nearestAnywhere && !(d < w.thickness / 2))
            continue;
        if (d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return bestDistance < kNoWall ? best : -1;
}

int PlanHitTest::wallNear(PlanPoint pixel, int excludedWall) const
{
    const PlanPoint p = transform_.windowToWorld(pixel);
    int best = -1;
    float bestDistance = kFarDistance;
    for (const auto& [id, w] : plan_.walls()) {
        if (id == excludedWall)
            continue;
        const float d = distanceToWall(p, id);
        if (d < w.thickness / 2 && d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return bestDistance < kNoWall ? best : -1;
}

// Returns the serial of the first window found in wall order, not the nearest, or 0 when there is
// none.
int PlanHitTest::windowAt(PlanPoint pixel) const
{
    const PlanPoint p = transform_.windowToWorld(pixel);
    for (const auto& entry : plan_.walls())
        if (const PlanWindow* w = plan_.windowNear(entry.first, p.x, p.y))
            return w->serial;
    return 0;
}

int PlanHitTest::doorAt(PlanPoint pixel) const
{
    const PlanPoint p = transform_.windowToWorld(pixel);
    for (const auto& [id, w] : plan_.walls())
        if (const PlanDoor* d = plan_.doorNear(id, p.x, p.y, w.thickness))
            return d->serial;
    return 0;
}

int PlanHitTest::wallMidpointHit(int wall, PlanPoint pixel) const
{
    const PlanCorner *c1, *c2;
    if (!endsOf(wall, c1, c2))
        return -1;
    const PlanPoint mid = (positionOf(*c1) + positionOf(*c2)) * 0.5f;
    return pointDistance(transform_.windowToWorld(pixel), mid) <= reach_.grab ? 1 : -1;
}

int PlanHitTest::wallEndHit(int wall, PlanPoint pixel) const
{
    const PlanCorner *c1, *c2;
    if (!endsOf(wall, c1, c2))
        return -1;
    const PlanPoint p = transform_.windowToWorld(pixel);
    const float d1 = pointDistance(p, positionOf(*c1));
    const float d2 = pointDistance(p, positionOf(*c2));
    // Equal distances go to the second corner; the result is a corner id.
    if (d1 < d2 && d1 <= reach_.grab)
        return c1->id;
    if (d2 <= d1 && d2 <= reach_.grab)
        return c2->id;
    return -1;
}

PlanPoint PlanHitTest::cornerInWindow(int corner) const
{
    const PlanCorner* c = plan_.findCorner(corner);
    return c ? transform_.worldToWindow(positionOf(*c)) : PlanPoint{};
}

PlanPoint PlanHitTest::firstCornerInWindow(int wall) const
{
    const PlanWall* w = plan_.findWall(wall);
    return w ? cornerInWindow(w->corner1) : PlanPoint{};
}

bool PlanHitTest::snapToCorner(PlanPoint& pixel, int excludedCorner) const
{
    const PlanPoint p = transform_.windowToWorld(pixel);
    const PlanCorner* best = nullptr;
    float bestDistance = kSnapHorizon;
    for (const auto& [id, c] : plan_.corners()) {
        // A corner being moved is skipped only while at most one wall ends there; one shared with
        // other walls can still be snapped to.
        if (id == excludedCorner && c.links.size() <= 1)
            continue;
        const float d = pointDistance(p, positionOf(c));
        if (d < bestDistance) {
            best = &c;
            bestDistance = d;
        }
    }
    // The search is bounded by kSnapHorizon; the zoom-scaled corner reach then decides.
    if (!best || bestDistance > scaled(reach_.corner))
        return false;
    pixel = transform_.worldToWindow(positionOf(*best));
    return true;
}

int PlanHitTest::snapOntoWall(PlanPoint previous, PlanPoint& pixel, int excludedWall) const
{
    const int wall = wallNear(pixel, excludedWall);
    const PlanCorner *c1, *c2;
    if (!endsOf(wall, c1, c2))
        return -1;
    const PlanPoint a = positionOf(*c1), b = positionOf(*c2);
    PlanPoint foot;
    if (footOnSegment(transform_.windowToWorld(pixel), a, b, foot) != 1)
        return -1;

    const PlanPoint prev = transform_.windowToWorld(previous);
    const float s = scaled(reach_.wall);
    const float len = pointDistance(a, b);
    // j is the wall's angle to the x axis in degrees, 0..180, with the clamp keeping acos defined;
    // near 90 means a vertical wall, near 0 or 180 a horizontal one.
    const float j = std::acos(std::fmax(-1.f, std::fmin(1.f, (a.x - b.x) / len))) * 180.f / kPi;
    const float ax = std::fabs(foot.x - prev.x), ay = std::fabs(foot.y - prev.y);
    PlanPoint snapped = foot;
    PlanPoint crossing;
    // A vertical snap is tried only when the target wall is not near vertical, since a vertical
    // line through prev would then run almost along it.
    if (ax < s && !(j > 87.f && j < 93.f)) {
        // The new wall comes out exactly vertical.
        if (lineIntersection(a, b, prev, prev + PlanPoint{0.f, 1.f}, crossing))
            snapped = crossing;
    } else if (ay < s && ax >= ay && j >= 3.f && j <= 177.f) {
        // Horizontal snap applies when the vertical case did not, the offset from prev is mostly
        // horizontal, and the wall is at least 3 degrees off horizontal.
        if (lineIntersection(a, b, prev, prev + PlanPoint{1.f, 0.f}, crossing))
            snapped = crossing;
    }
    // When no crossing is found the foot itself is used, and 1 is still returned.
    pixel = transform_.worldToWindow(snapped);
    return 1;
}

int PlanHitTest::snapToAxes(PlanPoint pixel, PlanPoint& result, int excludedCorner) const
{
    PlanPoint p = transform_.windowToWorld(pixel);
    float bx = kSnapHorizon, by = kSnapHorizon;
    float alignX = 0.f, alignY = 0.f;
    for (const auto& [id, c] : plan_.corners()) {
        if (id == excludedCorner)
            continue;
        const float dx = std::fabs(c.x - p.x), dy = std::fabs(c.y - p.y);
        // x and y are matched independently, so alignX and alignY may come from different corners.
        if (dx < bx) {
            bx = dx;
            alignX = c.x;
        }
        if (dy < by) {
            by = dy;
            alignY = c.y;
        }
    }
    const float r = scaled(reach_.axis);
    if (!(bx < r) && !(by < r)) {
        result = {kFarDistance, kFarDistance};
        return -1;
    }
    // The gate above shrinks with the zoom; the alignment itself does not.
    const bool x = bx < reach_.axis, y = by < reach_.axis;
    // With zoom 2 and an axis reach of 10 the gate is 5: bx 3 passes it, and by 8 then aligns y
    // too because it is under the unscaled 10, giving 2.
    if (x)
        p.x = alignX;
    if (y)
        p.y = alignY;
    result = transform_.worldToWindow(p);
    // 2 for both axes, 1 for y only, 0 for x only.
    return x && y ? 2 : (y ? 1 : 0);
}

int PlanHitTest::snapToWallFoot(PlanPoint& pixel) const
{
    const PlanCorner *c1, *c2;
    // Only a wall under the pointer within half its thickness is used.
    if (!endsOf(wallAt(pixel, false), c1, c2))
        return -1;
    PlanPoint foot;
    if (footOnSegment(transform_.windowToWorld(pixel), positionOf(*c1), positionOf(*c2), foot) != 1)
        return -1;
    pixel = transform_.worldToWindow(foot);
    return 1;
}
