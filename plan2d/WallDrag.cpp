/*
 * Edits wall geometry in a PlanModel. A whole-wall drag fixes, on its first move, the line each
 * end slides along and keeps it in the caller's WallDragCache. Every move then intersects the
 * shifted wall line with those lines and moves the ends there, giving a shared end a new corner so
 * that only the dragged wall and its slide wall follow. Opening records are updated directly after
 * the corners move. mergeAfterEdit tracks walls by end position because each merge renumbers the
 * plan.
 */
#include "plan2d/WallDrag.h"

#include "plan2d/OpeningSymbol.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallMerger.h"

#include <cmath>
#include <utility>

namespace {

PlanPoint positionOf(const PlanCorner& c) { return {c.x, c.y}; }

// Within 1 degree of the same or the opposite direction.
bool parallel(PlanPoint a, PlanPoint b)
{
    float diff = std::fabs(directionAngle(a) - directionAngle(b));
    // Folds the gap into 0..180, so directions of 359 and 1 degrees count as 2 apart.
    if (diff > 180.f)
        diff = 360.f - diff;
    return diff <= 1.f || diff >= 179.f;
}

// The line of the first neighbour around the end, next before previous, that
// is not parallel to the wall; -1 when there is none.
int slideWallAt(const PlanModel& plan, int wall, const PlanCorner& corner, PlanPoint direction,
                PlanLine& line)
{
    // A corner holding only this wall offers nothing to slide along.
    if (corner.links.size() <= 1)
        return -1;
    for (int id : {PlanModel::nextWallAround(corner, wall),
                   PlanModel::previousWallAround(corner, wall)}) {
        // The wall itself, a wall with a missing corner, or a parallel one is passed over, since a
        // parallel line gives dragWall no intersection.
        const PlanWall* n = id == wall ? nullptr : plan.findWall(id);
        const PlanCorner* a = n ? plan.findCorner(n->corner1) : nullptr;
        const PlanCorner* b = n ? plan.findCorner(n->corner2) : nullptr;
        if (!a || !b || parallel(positionOf(*b) - positionOf(*a), direction))
            continue;
        line = {positionOf(*a), positionOf(*b)};
        return id;
    }
    return -1;
}

// With one slide wall found, the other end slides parallel to it, which keeps the wall's direction
// and length; with none, both ends slide along the wall's normal.
void computeSlides(const PlanModel& plan, int wall, WallDragCache& cache)
{
    const PlanWall& w = *plan.findWall(wall);
    const PlanCorner& c1 = *plan.findCorner(w.corner1);
    const PlanCorner& c2 = *plan.findCorner(w.corner2);
    const PlanPoint p1 = positionOf(c1), p2 = positionOf(c2);
    const PlanPoint dir = p2 - p1;
    cache.wall1 = slideWallAt(plan, wall, c1, dir, cache.slide1);
    cache.wall2 = slideWallAt(plan, wall, c2, dir, cache.slide2);
    auto movedThrough = [](const PlanLine& l, PlanPoint p) {
        return PlanLine{p, p + (l.end - l.start)};
    };
    if (cache.wall1 != -1 && cache.wall2 == -1) {
        // Wall (0,0)-(100,0) with a first-end neighbour (0,0)-(30,40) gets slide2 from (100,0) to
        // (130,40).
        cache.slide2 = movedThrough(cache.slide1, p2);
    } else if (cache.wall1 == -1 && cache.wall2 != -1) {
        cache.slide1 = movedThrough(cache.slide2, p1);
    } else if (cache.wall1 == -1 && cache.wall2 == -1) {
        const PlanPoint across = normalOf(dir);
        cache.slide1 = {p1, p1 + across};
        cache.slide2 = {p2, p2 + across};
    }
}

// Moves one end of the dragged wall (and the slide wall's end there) to `to`.
void moveEnd(PlanModel& plan, int wall, bool first, int slideWall, PlanPoint to)
{
    const PlanWall& w = *plan.findWall(wall);
    const int oldCorner = first ? w.corner1 : w.corner2;
    const PlanCorner* old = plan.findCorner(oldCorner);
    if (!old)
        return;
    // A corner only this wall uses is moved in place.
    if (old->links.size() <= 1) {
        first ? plan.moveFirstCornerTo(wall, to.x, to.y) : plan.moveSecondCornerTo(wall, to.x, to.y);
        return;
    }
    // A shared corner stays for the other walls; the new corner takes this end and the slide
    // wall's end, so the slide wall stretches or shrinks with the drag.
    const int corner = plan.addCorner(to.x, to.y);
    first ? plan.reattachFirstCorner(wall, corner) : plan.reattachSecondCorner(wall, corner);
    if (const PlanWall* s = slideWall >= 0 ? plan.findWall(slideWall) : nullptr) {
        if (s->corner1 == oldCorner)
            plan.reattachFirstCorner(slideWall, corner);
        else if (s->corner2 == oldCorner)
            plan.reattachSecondCorner(slideWall, corner);
    }
}

int cornerAt(const PlanModel& plan, PlanPoint p)
{
    for (const auto& [id, c] : plan.corners())
        if (std::fabs(c.x - p.x) < 0.5f && std::fabs(c.y - p.y) < 0.5f)
            return id;
    return -1;
}

} // namespace

void WallDrag::dragWall(PlanModel& plan, int wall, PlanPoint point, WallDragCache& cache)
{
    const PlanWall* w = plan.findWall(wall);
    const PlanCorner* c1 = w ? plan.findCorner(w->corner1) : nullptr;
    const PlanCorner* c2 = w ? plan.findCorner(w->corner2) : nullptr;
    if (!c1 || !c2)
        return;
    // The slide lines come from the wall as it stood at the first move and stay fixed for the rest
    // of the drag.
    if (cache.wall1 == -2 && cache.wall2 == -2)
        computeSlides(plan, wall, cache);

    const PlanPoint p1 = positionOf(*c1), p2 = positionOf(*c2);
    // Wall (0,0)-(100,0), slide lines x=0 and x=100, point (50,20): the ends land at (0,20) and
    // (100,20) and the openings shift by (0,20).
    const PlanLine moved{point, point + (p2 - p1)};
    PlanPoint end1 = p1, end2 = p2;
    // A slide line parallel to the wall (only from a degenerate wall) keeps that end.
    lineIntersection(moved.start, moved.end, cache.slide1.start, cache.slide1.end, end1);
    lineIntersection(moved.start, moved.end, cache.slide2.start, cache.slide2.end, end2);
    if (pointsEqual(end1, end2))
        return; // the wall would vanish

    const PlanPoint shift = end1 - p1;
    moveEnd(plan, wall, true, cache.wall1, end1);
    moveEnd(plan, wall, false, cache.wall2, end2);
    PlanWall* after = plan.findWall(wall);
    if (!after)
        return;
    for (PlanWindow& o : after->windows) {
        o.x += shift.x;
        o.y += shift.y;
    }
    for (PlanDoor& o : after->doors) {
        o.x += shift.x;
        o.y += shift.y;
    }
}

int WallDrag::moveWallEnd(PlanModel& plan, int wall, int corner, PlanPoint point)
{
    const PlanWall* w = plan.findWall(wall);
    // Every path returns the same id, also when the corner is not an end of the wall or the move
    // is refused.
    if (!w || (w->corner1 != corner && w->corner2 != corner))
        return wall;
    const bool first = w->corner1 == corner;
    const PlanCorner* fixed = plan.findCorner(first ? w->corner2 : w->corner1);
    if (!fixed)
        return wall;
    const PlanPoint anchor = positionOf(*fixed);
    if (!(first ? plan.moveFirstCornerTo(wall, point.x, point.y)
                : plan.moveSecondCornerTo(wall, point.x, point.y)))
        return wall;

    PlanWall& moved = *plan.findWall(wall);
    const PlanPoint n1 = positionOf(*plan.findCorner(moved.corner1));
    const PlanPoint n2 = positionOf(*plan.findCorner(moved.corner2));
    const PlanPoint direction = OpeningSymbol::doorDirection(n1, n2);
    const PlanPoint target = first ? n1 : n2;
    // Straight-line distance from the fixed end, not a projection: an opening at (30,0) on wall
    // (0,0)-(100,0) whose second end goes to (0,100) lands 30 along the new line.
    auto replace = [&](auto& o) {
        const float d = pointDistance(anchor, PlanPoint{o.x, o.y});
        const PlanPoint p = pointAlongSegment(d, anchor, target);
        o.x = p.x;
        o.y = p.y;
        o.dx = direction.x;
        o.dy = direction.y;
    };
    for (PlanWindow& o : moved.windows)
        replace(o);
    for (PlanDoor& o : moved.doors)
        replace(o);
    return wall;
}

void WallDrag::mergeAfterEdit(PlanModel& plan, const std::vector<int>& walls)
{
    // Positions, not ids, are kept, since each merge clears and rebuilds the plan.
    std::vector<std::pair<PlanPoint, PlanPoint>> ends;
    for (int id : walls) {
        const PlanWall* w = plan.findWall(id);
        const PlanCorner* c1 = w ? plan.findCorner(w->corner1) : nullptr;
        const PlanCorner* c2 = w ? plan.findCorner(w->corner2) : nullptr;
        if (c1 && c2)
            ends.emplace_back(positionOf(*c1), positionOf(*c2));
    }
    for (const auto& [a, b] : ends) {
        // Only a wall running from c1 to c2 in that order matches; a pair that an earlier merge
        // split or joined may match none and is skipped.
        const int c1 = cornerAt(plan, a), c2 = cornerAt(plan, b);
        if (c1 < 0 || c2 < 0)
            continue;
        for (const auto& [id, w] : plan.walls())
            if (w.corner1 == c1 && w.corner2 == c2) {
                WallMerger().mergeWall(id, plan);
                break;
            }
    }
}
