/*
 * Normalises the plan around one edited wall on private copies. collect turns each wall with
 * length into a WallSegment carrying its openings and marks the edited one as current; overlapPass
 * resolves walls lying on the current wall's line; splitAtIntersections records where other walls
 * cross or touch it; splitSegments cuts every segment at its points; rebuildPlan clears the plan
 * and adds the result. current_ indexes segments_ and keys splitPoints_, so the steps must run in
 * the order mergeWall runs them.
 */
#include "plan2d/WallMerger.h"

#include "plan2d/PlanModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Values within 0.01 of zero count as 0; on cross products of unit vectors, that puts an end
// within about 0.57 degrees of a line on it.
int signOf(float v)
{
    if (v >= 0.01f)
        return 1;
    if (v > -0.01f)
        return 0;
    return -1;
}

PlanPoint unit(PlanPoint v)
{
    normalise2(v);
    return v;
}

float cross(PlanPoint u, PlanPoint v)
{
    return u.x * v.y - v.x * u.y;
}

// Index of the first of the distances that is strictly greater than every
// other one, or -1 when none is.
int strictlyLargest(const float (&d)[6], const int (&order)[5])
{
    // Index 4 can never be returned yet must still be beaten, so a longest current wall gives -1.
    for (int k : order) {
        bool largest = true;
        for (int j = 0; j < 6; ++j)
            if (j != k && !(d[k] > d[j]))
                largest = false;
        if (largest)
            return k;
    }
    return -1;
}

// Cuts the stretch between a and b out of a segment that holds both: the
// segment keeps the part before the stretch, `rest` gets the part after it.
// The cut farther from the start comes first, so both parts run outwards
// whichever way the segment was drawn.
void cutOutStretch(WallSegment& s, PlanPoint a, PlanPoint b, WallSegment& rest)
{
    // Example: segment (0,0)-(10,0), a (6,0), b (3,0): rest gets (6,0)-(10,0) and the segment
    // keeps (0,0)-(3,0).
    const bool bFarther = pointDistance(b, s.start()) > pointDistance(a, s.start());
    s.splitAt(rest, bFarther ? b : a);
    WallSegment discard;
    s.splitAt(discard, bFarther ? a : b);
}

// Within the segment's bounding box grown by the contact reach of 0.5.
bool nearSegment(const WallSegment& s, PlanPoint p)
{
    return p.x >= std::min(s.x1, s.x2) - 0.5f && p.x <= std::max(s.x1, s.x2) + 0.5f &&
           p.y >= std::min(s.y1, s.y2) - 0.5f && p.y <= std::max(s.y1, s.y2) + 0.5f;
}

} // namespace

int classifySegments(const WallSegment& a, const WallSegment& b)
{
    const PlanPoint p1 = a.start(), p2 = a.end(), q1 = b.start(), q2 = b.end();
    const float aMinX = std::min(p1.x, p2.x), aMaxX = std::max(p1.x, p2.x);
    const float aMinY = std::min(p1.y, p2.y), aMaxY = std::max(p1.y, p2.y);
    const float bMinX = std::min(q1.x, q2.x), bMaxX = std::max(q1.x, q2.x);
    const float bMinY = std::min(q1.y, q2.y), bMaxY = std::max(q1.y, q2.y);
    // Boxes 0.5 or more apart on an axis mean the segments are apart, with no sign test.
    if (aMinX - bMaxX >= 0.5f || bMinX - aMaxX >= 0.5f || aMinY - bMaxY >= 0.5f ||
        bMinY - aMaxY >= 0.5f)
        return 0;

    // Example: a (0,0)-(10,0) and b (5,-5)-(5,5) give signs -1, 1, 1, -1: a proper crossing.
    const int s1 = signOf(cross(unit(p1 - q1), unit(q2 - q1)));
    const int s2 = signOf(cross(unit(p2 - q1), unit(q2 - q1)));
    const int s3 = signOf(cross(unit(q1 - p1), unit(p2 - p1)));
    const int s4 = signOf(cross(unit(q2 - p1), unit(p2 - p1)));
    if (s1 * s2 > 0 || s3 * s4 > 0)
        return 0;
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return 1;
    // An end on the other line with some sign nonzero is a touch; all four zero is collinear.
    if (s1 != 0 || s2 != 0 || s3 != 0 || s4 != 0)
        return 2;
    return 3;
}

bool segmentLineIntersection(const WallSegment& a, const WallSegment& b, PlanPoint& out)
{
    return lineIntersection(a.start(), a.end(), b.start(), b.end(), out);
}

int insertSplitPoint(std::vector<PlanPoint>& points, PlanPoint p)
{
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (pointsEqual(points[k], p))
            return static_cast<int>(k);
        if (k == 0)
            continue;
        // Inserts before the first point farther from the start than p, never after the last, so
        // the end stays last even when p lies beyond it: [S(0,0), E(10,0)] with p (4,0) gives [S,
        // p, E] and index 1.
        if (pointDistance(points[k], points[0]) > pointDistance(p, points[0]) ||
            k + 1 == points.size()) {
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(k), p);
            return static_cast<int>(k);
        }
    }
    // Reached only with fewer than two points.
    points.push_back(p);
    return static_cast<int>(points.size() - 1);
}

bool WallMerger::mergeWall(int currentWallId, PlanModel& plan)
{
    // The plan is rebuilt anyway, losing zero-length walls and every old id.
    if (!collect(plan, currentWallId)) {
        rebuildPlan(plan, segments_);
        return false;
    }
    overlapPass();
    // Returns before the plan is cleared, so the plan stays untouched.
    if (!splitAtIntersections())
        return false;
    splitSegments();
    rebuildPlan(plan, pieces_);
    return true;
}

bool WallMerger::collect(const PlanModel& plan, int currentWallId)
{
    segments_.clear();
    segments_.reserve(plan.walls().size() + 1);
    current_ = -1;
    for (const auto& [id, wall] : plan.walls()) {
        const PlanCorner* k1 = plan.findCorner(wall.corner1);
        const PlanCorner* k2 = plan.findCorner(wall.corner2);
        if (!k1 || !k2)
            continue;
        const PlanPoint start{k1->x, k1->y};
        const PlanPoint end{k2->x, k2->y};
        if (std::fabs(start.x - end.x) < 0.1f && std::fabs(start.y - end.y) < 0.1f)
            continue; // no length: dropped
        WallSegment segment(wall.thickness, wall.height, start.x, start.y, end.x, end.y);
        for (const PlanDoor& door : wall.doors)
            segment.addDoor(wallDoorOf(door, start, end));
        for (const PlanWindow& window : wall.windows)
            segment.addWindow(wallWindowOf(window, start, end));
        // current_ stays -1 when the edited wall is absent or was skipped.
        if (id == currentWallId)
            current_ = static_cast<int>(segments_.size());
        segments_.push_back(std::move(segment));
    }
    return current_ != -1;
}

void WallMerger::eraseSegment(int index)
{
    segments_.erase(segments_.begin() + index);
    // Callers never pass current_ itself; an earlier erase shifts it so that it still names the
    // same wall.
    if (index < current_)
        --current_;
}

void WallMerger::overlapPass()
{
    int i = 0;
    while (i < static_cast<int>(segments_.size())) {
        // Only segments collinear with the current one are resolved here.
        if (i == current_ || classifySegments(segments_[i], segments_[current_]) != 3) {
            ++i;
            continue;
        }
        WallSegment& cur = segments_[current_];
        WallSegment& seg = segments_[i];
        const PlanPoint sc = cur.start(), ec = cur.end(), si = seg.start(), ei = seg.end();
        const bool sameThickness = seg.thickness == cur.thickness;

        // End to end: equal thickness joins the walls, different thickness leaves both.
        if (pointsEqual(si, ec) || pointsEqual(ei, sc) || pointsEqual(ei, ec) ||
            pointsEqual(si, sc)) {
            if (!sameThickness) {
                ++i;
                continue;
            }
            cur.merge(seg);
            eraseSegment(i);
            continue;
        }
        // i stays put because the next segment slid into slot i.
        if (sameThickness) {
            cur.merge(seg);
            eraseSegment(i);
            continue;
        }

        WallSegment piece;
        if (cur.thickness > seg.thickness) {
            // 0 W, 1 X, 2 V, 3 U, 4 S, 5 Y
            const float d[6] = {pointDistance(sc, si), pointDistance(sc, ei),
                                pointDistance(ec, si), pointDistance(ec, ei),
                                pointDistance(sc, ec), pointDistance(si, ei)};
            // Current thicker: the thinner wall keeps what lies outside it. Current (0,0)-(10,0),
            // thinner (5,0)-(15,0): distance 1 (15) wins, so the thinner is cut at (10,0) and
            // becomes (10,0)-(15,0).
            switch (strictlyLargest(d, {0, 1, 2, 3, 5})) {
            case 0:
                seg.splitAt(piece, ec);
                break;
            case 1:
                seg.splitAt(piece, ec);
                seg = piece;
                break;
            case 2:
                seg.splitAt(piece, sc);
                break;
            case 3:
                seg.splitAt(piece, sc);
                seg = piece;
                break;
            case 5: // the thinner wall holds the thicker one: keep both of its ends
                cutOutStretch(seg, sc, ec, piece);
                segments_.push_back(piece); // may move seg and cur; not used after
                break;
            // No strict winner, as when the current wall's span is longest: the thinner wall is
            // erased.
            default:
                eraseSegment(i);
                continue;
            }
            ++i;
            continue;
        }

        // 0 X, 1 W, 2 Y, 3 Z, 4 A, 5 V
        const float d[6] = {pointDistance(sc, si), pointDistance(sc, ei), pointDistance(ec, si),
                            pointDistance(ec, ei), pointDistance(sc, ec), pointDistance(si, ei)};
        // Current thinner: it is cut back instead; against thicker (5,0)-(15,0), current
        // (0,0)-(10,0) keeps (0,0)-(5,0).
        switch (strictlyLargest(d, {0, 1, 2, 3, 5})) {
        case 0:
            cur.splitAt(piece, ei);
            break;
        case 1:
            cur.splitAt(piece, si);
            break;
        case 2:
            cur.splitAt(piece, ei);
            cur = piece;
            break;
        case 3:
            cur.splitAt(piece, si);
            cur = piece;
            break;
        case 5: { // the thicker wall holds the current one
            // The thicker wall covers the current one, so it becomes current and the pass ends; i
            // drops by one when the erased slot preceded it.
            const int erased = current_;
            segments_.erase(segments_.begin() + erased);
            current_ = erased < i ? i - 1 : i;
            return;
        }
        default:
            if (d[4] > d[0] && d[4] > d[1] && d[4] > d[2] && d[4] > d[3] && d[4] > d[5]) {
                // The current wall holds the thicker one: the thicker wall
                // stays whole and cuts its stretch out of the current wall.
                cutOutStretch(cur, si, ei, piece);
                // Only the part before the stretch stays current.
                segments_.push_back(piece);
                break;
            }
            eraseSegment(i);
            continue;
        }
        ++i;
    }
}

bool WallMerger::splitAtIntersections()
{
    splitPoints_.clear();
    // Each index gets its own two ends, the entry splitSegments reads.
    for (int k = 0; k < static_cast<int>(segments_.size()); ++k)
        splitPoints_[k] = {segments_[k].start(), segments_[k].end()};
    const WallSegment& cur = segments_[current_];
    for (int i = 0; i < static_cast<int>(segments_.size()); ++i) {
        if (i == current_)
            continue;
        const int kind = classifySegments(segments_[i], cur);
        // Collinear walls were handled by overlapPass.
        if (kind != 1 && kind != 2)
            continue;
        PlanPoint p;
        // Parallel lines have no crossing point; and a near miss whose lines
        // meet beyond a wall's end must not stretch that wall.
        if (!segmentLineIntersection(segments_[i], cur, p) || !nearSegment(cur, p) ||
            !nearSegment(segments_[i], p))
            continue;
        std::size_t index;
        // A point reported by any of the four spanning checks abandons the merge.
        if (cur.findDoorSpanning(p, index) || cur.findWindowSpanning(p, index) ||
            segments_[i].findDoorSpanning(p, index) || segments_[i].findWindowSpanning(p, index))
            return false;
        // Added to both lists, so the two walls share a corner there.
        insertSplitPoint(splitPoints_[current_], p);
        insertSplitPoint(splitPoints_[i], p);
    }
    return true;
}

void WallMerger::splitSegments()
{
    pieces_.clear();
    // n split points make n-1 pieces.
    std::size_t count = 0;
    for (const auto& [index, points] : splitPoints_)
        count += points.size() - 1;
    pieces_.reserve(count);
    for (int k = 0; k < static_cast<int>(segments_.size()); ++k) {
        WallSegment copy = segments_[k];
        const std::vector<PlanPoint>& points = splitPoints_[k];
        // Cuts from the second-to-last point back to the second, each cut within what the copy
        // still holds: S, A, B, E give B-E, then A-B, then S-A.
        for (int p = static_cast<int>(points.size()) - 2; p >= 1; --p) {
            WallSegment piece;
            copy.splitAt(piece, points[p]);
            pieces_.push_back(std::move(piece));
        }
        pieces_.push_back(std::move(copy));
    }
}

void WallMerger::rebuildPlan(PlanModel& plan, const std::vector<WallSegment>& list)
{
    plan.clear();
    for (const WallSegment& s : list) {
        const int id = plan.addWallBetween(s.start(), s.end(), s.thickness, s.height);
        if (id == -1)
            continue; // both ends on one corner: no wall, no openings
        for (const WallWindow& w : s.windows) {
            const PlanPoint e1{w.x1, w.y1}, e2{w.x2, w.y2};
            PlanPoint dir = e2 - e1;
            // Windows are stored by their ends: the width is normalise2's result for the span and
            // the centre is the midpoint, so ends (2,0) and (5,0) give centre (3.5,0).
            const float width = normalise2(dir);
            const PlanPoint c = (e1 + e2) * 0.5f;
            PlanWindow* r = plan.addWindowRecord(id, c.x, c.y, width, w.depth, dir.x, dir.y);
            r->height = w.height;
            r->sill = w.sill;
        }
        for (const WallDoor& d : s.doors) {
            const PlanPoint e1{d.x1, d.y1}, e2{d.x2, d.y2};
            const PlanPoint c = (e1 + e2) * 0.5f;
            // Doors keep their stored direction instead of one taken from their ends.
            PlanDoor* r = plan.addDoorRecord(id, c.x, c.y, pointDistance(e1, e2), d.width2, d.dx, d.dy);
            r->height = d.height;
            r->side = d.side;
            r->facing = d.facing;
        }
    }
}
