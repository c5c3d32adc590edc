/*
 * Builds the 2D outline of each wall as line segments and stores them per wall in the plan's
 * outline map. computeWallOutline finds the wall's two corners and its unit normal, then asks
 * joinAt where the two long sides stop at each end. A corner with fewer than two links ends
 * square. Otherwise each side is cut against the offset line of the neighbouring wall it faces,
 * which neighbourAt finds. joinAt also emits a short closing step where a thinner wall runs on in
 * line, and rebuildWallOutlines runs computeWallOutline once per wall.
 */
#include "plan2d/WallOutline.h"

#include "plan2d/PlanGeometry.h"
#include "plan2d/PlanModel.h"

#include <cmath>

namespace {

// Within 1 degree of the same or the opposite direction.
bool inLine(PlanPoint a, PlanPoint b)
{
    // Folds the raw difference into 0..180; e.g. 0.5 and 359.8 differ by 359.3, which folds to 0.7
    // and counts as in line.
    float diff = std::fabs(directionAngle(a) - directionAngle(b));
    if (diff > 180.f)
        diff = 360.f - diff;
    return diff <= 1.f || diff >= 179.f;
}

// The wall met on one side of a corner; present stays false when there is none, and farEnd is that
// wall's corner away from the shared one.
struct Neighbour
{
    bool present = false;
    float thickness = 0.f;
    PlanPoint farEnd;
};

Neighbour neighbourAt(const PlanModel& plan, int wall, const PlanCorner& corner, bool next)
{
    const int id = next ? PlanModel::nextWallAround(corner, wall) : PlanModel::previousWallAround(corner, wall);
    // A lookup that comes back to the same wall means the corner has no other wall to meet.
    const PlanWall* n = id == wall ? nullptr : plan.findWall(id);
    if (!n)
        return {};
    const PlanCorner* far = plan.findCorner(n->corner1 == corner.id ? n->corner2 : n->corner1);
    if (!far)
        return {};
    return {true, n->thickness, {far->x, far->y}};
}

OutlineSegment segmentOf(PlanPoint a, PlanPoint b)
{
    return {a.x, a.y, b.x, b.y};
}

// One end of the wall: where its two sides stop, and the closing steps there.
struct EndJoin
{
    bool free = true;
    PlanPoint plusEnd;  // end of the +n side
    PlanPoint minusEnd; // end of the -n side
    bool plusStep = false;
    bool minusStep = false;
    OutlineSegment plusClose;
    OutlineSegment minusClose;
};

// q: this end; far: the wall's other end; n: the wall's unit normal.
EndJoin joinAt(const PlanModel& plan, int wall, const PlanCorner& corner, PlanPoint far,
               PlanPoint n, float t, bool isFirst)
{
    const PlanPoint q{corner.x, corner.y};
    EndJoin join;
    join.plusEnd = q + n * (t / 2);
    join.minusEnd = q - n * (t / 2);
    // With fewer than two links there is nothing to join, so the end stays free and square at q ±
    // n·t/2.
    if (corner.links.size() < 2)
        return join;
    join.free = false;

    // Seen from this end, the side turned +90 from the wall's direction meets
    // the next wall; at corner 1 that is the +n side, at corner 2 the -n side.
    const Neighbour next = neighbourAt(plan, wall, corner, true);
    const Neighbour prev = neighbourAt(plan, wall, corner, false);
    PlanPoint& nextSideEnd = isFirst ? join.plusEnd : join.minusEnd;
    PlanPoint& prevSideEnd = isFirst ? join.minusEnd : join.plusEnd;
    if (next.present)
        offsetLineIntersection(next.thickness, t, 1, next.farEnd, q, far, nextSideEnd);
    if (prev.present)
        offsetLineIntersection(t, prev.thickness, 0, far, q, prev.farEnd, prevSideEnd);

    const PlanPoint away = far - q;
    auto step = [&](const Neighbour& nb, PlanPoint sideNormal, bool& has, OutlineSegment& seg) {
        // A step is drawn only down to a strictly thinner neighbour, and at most once per side.
        if (has || !nb.present || !(nb.thickness < t))
            return;
        PlanPoint dir = nb.farEnd - q;
        if (!inLine(dir, away))
            return;
        normalise2(dir);
        PlanPoint u{-dir.y, dir.x};
        if (u.x * sideNormal.x + u.y * sideNormal.y < 0.f)
            u = u * -1.f;
        // E.g. with t = 20 and a neighbour of 10, the step runs from 5 to 10 units off the axis,
        // on the side that sideNormal points to.
        seg = segmentOf(q + u * (nb.thickness / 2), q + u * (t / 2));
        has = true;
    };
    const PlanPoint minusN = n * -1.f;
    if (isFirst) {
        step(next, n, join.plusStep, join.plusClose);
        step(prev, minusN, join.minusStep, join.minusClose);
    } else {
        step(prev, n, join.plusStep, join.plusClose);
        step(next, minusN, join.minusStep, join.minusClose);
    }
    return join;
}

} // namespace

void computeWallOutline(const PlanModel& plan, int wall, std::vector<OutlineSegment>& out)
{
    const PlanWall* w = plan.findWall(wall);
    const PlanCorner* k1 = w ? plan.findCorner(w->corner1) : nullptr;
    const PlanCorner* k2 = w ? plan.findCorner(w->corner2) : nullptr;
    if (!k1 || !k2)
        return;
    const PlanPoint c1{k1->x, k1->y};
    const PlanPoint c2{k2->x, k2->y};
    const PlanPoint d = c2 - c1;
    PlanPoint n{-d.y, d.x};
    normalise2(n);
    const float t = w->thickness;

    const EndJoin j1 = joinAt(plan, wall, *k1, c2, n, t, true);
    const EndJoin j2 = joinAt(plan, wall, *k2, c1, n, t, false);

    out.push_back(segmentOf(j1.plusEnd, j2.plusEnd));
    out.push_back(segmentOf(j2.minusEnd, j1.minusEnd));
    // Caps run from +n to -n at corner 1 and from -n to +n at corner 2, matching the direction in
    // which sides A and B are walked.
    if (j1.free)
        out.push_back(segmentOf(c1 + n * (t / 2), c1 - n * (t / 2)));
    if (j2.free)
        out.push_back(segmentOf(c2 - n * (t / 2), c2 + n * (t / 2)));
    for (const EndJoin* j : {&j1, &j2}) {
        if (j->plusStep)
            out.push_back(j->plusClose);
        if (j->minusStep)
            out.push_back(j->minusClose);
    }
}

bool rebuildWallOutlines(PlanModel& plan)
{
    auto& outlines = plan.outlines();
    // Cleared first so that walls no longer in the plan keep no stale outline.
    outlines.clear();
    if (plan.walls().empty())
        return false;
    std::vector<OutlineSegment> scratch;
    for (const auto& [id, wall] : plan.walls()) {
        scratch.clear();
        computeWallOutline(plan, id, scratch);
        outlines[id] = scratch;
    }
    return true;
}
