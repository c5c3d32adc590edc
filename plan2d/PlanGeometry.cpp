/*
 * Implements the plan's vector arithmetic, rotations, line intersections and point tests, and
 * builds the side lines of thick walls from them. Rotations go through a Turn, a cosine and sine
 * pair applied to a vector's unit direction and scaled back by its length, so a zero vector passes
 * through unchanged. Wall sides are lines offset by half the thickness along a direction's normal.
 * Where two walls meet, their offset lines are intersected to mitre the corner, and the other side
 * comes from running the same routine on the reversed chain of points.
 */
#include "plan2d/PlanGeometry.h"

#include <algorithm>
#include <cmath>

float length2(PlanPoint v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float normalise2(PlanPoint& v)
{
    const float len = length2(v);
    if (len != 0.f) {
        v.x /= len;
        v.y /= len;
    }
    // Returns the length before scaling, so callers can test it for zero to detect a degenerate
    // direction, as pointAlongSegment does.
    return len;
}

float pointDistance(PlanPoint a, PlanPoint b)
{
    return length2(b - a);
}

namespace {

struct Turn
{
    float c;
    float s;
};

Turn turnOf(float angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// Rotates v's unit direction and scales back by len: turning (2,0) by the quarter turn (c about 0,
// s 1) gives about (0,2).
PlanPoint turned(const Turn& t, PlanPoint v)
{
    const float len = length2(v);
    if (len == 0.f)
        return v;
    const float ux = v.x / len;
    const float uy = v.y / len;
    return {len * (t.c * ux - t.s * uy), len * (t.s * ux + t.c * uy)};
}

// The quarter turns every wall outline makes on every redraw, worked out
// once. The angles pass through a volatile so they are turned at run time
// like any other angle, giving the very same sine and cosine.
const Turn& quarterTurn()
{
    static const Turn turn = [] {
        volatile float angle = kHalfPi;
        return turnOf(angle);
    }();
    return turn;
}

const Turn& threeQuarterTurn()
{
    static const Turn turn = [] {
        volatile float angle = kThreeHalfPi;
        return turnOf(angle);
    }();
    return turn;
}

} // namespace

PlanPoint rotateVector2(float angle, PlanPoint v)
{
    return turned(turnOf(angle), v);
}

PlanPoint rotateVector2(float cosine, float sine, PlanPoint v)
{
    return turned({cosine, sine}, v);
}

PlanPoint rotatePointAbout(float angle, PlanPoint p, PlanPoint centre)
{
    return centre + rotateVector2(angle, p - centre);
}

PlanPoint normalOf(PlanPoint direction)
{
    // A quarter turn maps (x,y) to about (-y,x), keeping the length; (1,0) becomes about (0,1).
    return turned(quarterTurn(), direction);
}

PlanPoint pointAlongSegment(float d, PlanPoint a, PlanPoint b)
{
    PlanPoint u = b - a;
    // Only the direction of b - a matters, so d is a distance: d 3 from (0,0) towards (10,0) gives
    // (3,0).
    if (normalise2(u) == 0.f)
        return a;
    return a + u * d;
}

bool lineIntersection(PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2, PlanPoint& out)
{
    PlanPoint u1 = a2 - a1;
    PlanPoint u2 = b2 - b1;
    normalise2(u1);
    normalise2(u2);
    // Same and opposite directions both count as parallel, because a line has no orientation.
    if (std::fabs(u1.x - u2.x) <= kParallelTolerance && std::fabs(u1.y - u2.y) <= kParallelTolerance)
        return false;
    if (std::fabs(u1.x + u2.x) <= kParallelTolerance && std::fabs(u1.y + u2.y) <= kParallelTolerance)
        return false;
    // Each line is written as u.y*x - u.x*y = k and the pair is solved by Cramer's rule. For the x
    // axis through (0,0), u1 (1,0) and k1 0, and a vertical line through (3,0), u2 (0,1) and k2 3:
    // dn is 1 and out is (3,0).
    const float k1 = u1.y * a1.x - u1.x * a1.y;
    const float k2 = u2.y * b1.x - u2.x * b1.y;
    const float dn = u1.x * u2.y - u2.x * u1.y;
    if (dn == 0.f) // a zero-length direction: no line to meet
        return false;
    out = {(u1.x * k2 - u2.x * k1) / dn, (k2 * u1.y - k1 * u2.y) / dn};
    return true;
}

bool offsetLineIntersection(float w1, float w2, int flag, PlanPoint p0, PlanPoint p1, PlanPoint p2,
                            PlanPoint& corner)
{
    // s1 and e1 are the first wall's ends moved w1/2 to its positive side. At e1 the reversed
    // direction p0 - p1 is turned three quarters, which lands on the same normal as a quarter turn
    // of p1 - p0; s2 and e2 work the same way on the second wall.
    const PlanPoint s1 = pointAlongSegment(w1 / 2, p0, p0 + normalOf(p1 - p0));
    const PlanPoint e1 = pointAlongSegment(w1 / 2, p1, p1 + turned(threeQuarterTurn(), p0 - p1));
    const PlanPoint s2 = pointAlongSegment(w2 / 2, p1, p1 + normalOf(p2 - p1));
    const PlanPoint e2 = pointAlongSegment(w2 / 2, p2, p2 + turned(threeQuarterTurn(), p1 - p2));
    if (lineIntersection(s1, e1, s2, e2, corner))
        return true;
    corner = flag == 0 ? e1 : s2;
    return false;
}

bool perpendicularFoot(PlanPoint p, PlanPoint a, PlanPoint b, PlanPoint& foot)
{
    // The second line runs through p along the normal of ab, so its crossing with ab is the foot.
    return lineIntersection(a, b, p + normalOf(b - a), p, foot);
}

int footOnSegment(PlanPoint p, PlanPoint a, PlanPoint b, PlanPoint& foot)
{
    PlanPoint f;
    if (!perpendicularFoot(p, a, b, f))
        return -1;
    // The foot is off the segment only when it lies strictly beyond both ends on an axis, so an
    // end itself counts as on. With a (0,0), b (10,0) and p (12,5), the foot (12,0) has both ends'
    // x below 12 and gives -1.
    if ((a.x > f.x && b.x > f.x) || (a.x < f.x && b.x < f.x) || (a.y > f.y && b.y > f.y) ||
        (a.y < f.y && b.y < f.y))
        return -1;
    foot = f;
    return 1;
}

float distanceToSegment(PlanPoint p, PlanPoint a, PlanPoint b)
{
    PlanPoint f;
    if (footOnSegment(p, a, b, f) == -1)
        return kFarDistance;
    return pointDistance(p, f);
}

namespace {

// x moved w/2 along the unit normal of direction d.
PlanPoint offsetPoint(PlanPoint x, float w, PlanPoint d)
{
    return pointAlongSegment(w / 2, x, x + normalOf(d));
}

} // namespace

PlanLine wallSideFree(float w, PlanPoint a, PlanPoint b)
{
    return {offsetPoint(a, w, b - a), offsetPoint(b, w, b - a)};
}

PlanLine wallSideJoinedBoth(float wPrev, float wMid, float wNext, PlanPoint p0, PlanPoint p1,
                            PlanPoint p2, PlanPoint p3)
{
    PlanLine side;
    offsetLineIntersection(wPrev, wMid, 1, p0, p1, p2, side.start);
    offsetLineIntersection(wMid, wNext, 0, p1, p2, p3, side.end);
    return side;
}

PlanLine wallOtherSideJoinedBoth(float wPrev, float wMid, float wNext, PlanPoint p0, PlanPoint p1,
                                 PlanPoint p2, PlanPoint p3)
{
    // Running the chain backwards swaps the prev and next thicknesses; the positive side of the
    // reversed walls is the opposite side of the forward ones.
    return wallSideJoinedBoth(wNext, wMid, wPrev, p3, p2, p1, p0);
}

PlanLine wallSideJoinedOne(float w1, float w2, int which, PlanPoint p1, PlanPoint p2, PlanPoint p3)
{
    PlanLine side;
    if (which == 0) {
        // The free end is p1 moved w1/2 towards p2 turned a quarter about p1, that is along the
        // normal of p1->p2; the joined end is the mitre with the next wall.
        side.start = pointAlongSegment(w1 / 2, p1, rotatePointAbout(kHalfPi, p2, p1));
        offsetLineIntersection(w1, w2, 0, p1, p2, p3, side.end);
    } else {
        offsetLineIntersection(w1, w2, 1, p1, p2, p3, side.start);
        // p2 turned three quarters about p3 gives the normal of p2->p3 at p3, the same side as the
        // mitre at the start.
        side.end = pointAlongSegment(w2 / 2, p3, rotatePointAbout(kThreeHalfPi, p2, p3));
    }
    return side;
}

PlanLine wallOtherSideJoinedOne(float w1, float w2, int which, PlanPoint p1, PlanPoint p2,
                                PlanPoint p3)
{
    // Reversing the points also reverses which wall is free, so which flips and the widths swap.
    return wallSideJoinedOne(w2, w1, which == 0 ? 1 : 0, p3, p2, p1);
}

PlanLine wallEndCap(float w, int which, PlanPoint a, PlanPoint b)
{
    const PlanPoint end = which == 0 ? a : b;
    const PlanPoint tip = end + normalOf(b - a);
    const PlanPoint plus = pointAlongSegment(w / 2, end, tip);
    const PlanPoint minus = pointAlongSegment(-w / 2, end, tip);
    // The start cap runs from the positive to the negative side, the end cap the other way.
    if (which == 0)
        return {plus, minus};
    return {minus, plus};
}

bool pointsEqual(PlanPoint a, PlanPoint b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return -kPointTolerance < dx && dx < kPointTolerance && -kPointTolerance < dy &&
           dy < kPointTolerance;
}

bool pointsDiffer(PlanPoint a, PlanPoint b)
{
    return !pointsEqual(a, b);
}

bool pointGreater(PlanPoint a, PlanPoint b)
{
    // A clearly greater x wins; an x within tolerance falls to y. a (5.05, 3) against b (5, 2)
    // differs by 0.05 in x and 1 in y, so a is greater.
    if (a.x - b.x >= kPointTolerance)
        return true;
    return std::fabs(a.x - b.x) < kPointTolerance && a.y - b.y >= kPointTolerance;
}

float directionAngle(PlanPoint v)
{
    const float len = length2(v);
    if (len == 0.f)
        return 0.f;
    // Clamping keeps acos in its domain when rounding pushes the ratio just past 1.
    const float c = std::clamp(v.x / len, -1.f, 1.f);
    float angle = std::acos(c) * 180.f / 3.1415926f;
    // acos only gives 0..180, so directions with negative y are mirrored: (0,-1) gives 90 and then
    // 270.
    if (v.y < 0.f)
        angle = 360.f - angle;
    return angle;
}

float turnAngle(PlanPoint from, PlanPoint to)
{
    float turn = directionAngle(to) - directionAngle(from);
    // Wraps to a positive turn: from 350 to 10 degrees gives -340, then 20.
    if (turn <= 0.f)
        turn += 360.f;
    return turn;
}
