#pragma once

// Free functions on 2D points and segments in plan units, shared by the plan
// editor and house construction. Every result is single precision; nothing
// here keeps state. Zero-length directions never fail: they give zero vectors
// or a false result.

struct PlanPoint
{
    float x = 0.f;
    float y = 0.f;
};

inline PlanPoint operator+(PlanPoint a, PlanPoint b) { return {a.x + b.x, a.y + b.y}; }
inline PlanPoint operator-(PlanPoint a, PlanPoint b) { return {a.x - b.x, a.y - b.y}; }
inline PlanPoint operator*(PlanPoint a, float s) { return {a.x * s, a.y * s}; }

// Two points of a side line or a cap, in drawing order.
struct PlanLine
{
    PlanPoint start;
    PlanPoint end;
};

// pi/2 and 3pi/2 as the plan code holds them.
constexpr float kHalfPi = 1.5707963f;
constexpr float kThreeHalfPi = 4.712389f;
// Per-component tolerance of two unit directions that count as parallel.
constexpr float kParallelTolerance = 0.02f;
// Per-axis tolerance of two points that count as equal.
constexpr float kPointTolerance = 0.1f;
// Distance reported for a perpendicular foot that falls off its segment.
constexpr float kFarDistance = 99999.f;

float length2(PlanPoint v);
// Makes v unit length when it is not zero; returns the old length either way.
float normalise2(PlanPoint& v);
float pointDistance(PlanPoint a, PlanPoint b);

// Rotation from +x towards +y (clockwise on screen, where plan y grows down).
PlanPoint rotateVector2(float angle, PlanPoint v);
// The same with the angle's cosine and sine worked out beforehand (for many
// vectors turned by one angle).
PlanPoint rotateVector2(float cosine, float sine, PlanPoint v);
PlanPoint rotatePointAbout(float angle, PlanPoint p, PlanPoint centre);
// The normal of a direction: the direction turned by pi/2.
PlanPoint normalOf(PlanPoint direction);

// a + d * unit(b - a); a itself when a equals b.
PlanPoint pointAlongSegment(float d, PlanPoint a, PlanPoint b);

// Intersection of line a1a2 with line b1b2; false when the unit directions
// agree or are opposite within kParallelTolerance per component.
bool lineIntersection(PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2, PlanPoint& out);

// Mitred corner at p1 of walls p0->p1 (thickness w1) and p1->p2 (w2) on their
// positive side. When the side lines are parallel the corner falls back to the
// first wall's offset end (flag 0) or the second wall's offset start (flag 1)
// and the result is false.
bool offsetLineIntersection(float w1, float w2, int flag, PlanPoint p0, PlanPoint p1, PlanPoint p2,
                            PlanPoint& corner);

// Foot of the perpendicular from p on line ab.
bool perpendicularFoot(PlanPoint p, PlanPoint a, PlanPoint b, PlanPoint& foot);
// 1 and the foot when it lies on the segment (ends included), else -1.
int footOnSegment(PlanPoint p, PlanPoint a, PlanPoint b, PlanPoint& foot);
// Distance from p to its foot on segment ab, kFarDistance when off it.
float distanceToSegment(PlanPoint p, PlanPoint a, PlanPoint b);

// Side lines of thick walls: the positive side of a wall runs along the normal
// of its direction, at half its thickness.
PlanLine wallSideFree(float w, PlanPoint a, PlanPoint b);
PlanLine wallSideJoinedBoth(float wPrev, float wMid, float wNext, PlanPoint p0, PlanPoint p1,
                            PlanPoint p2, PlanPoint p3);
PlanLine wallOtherSideJoinedBoth(float wPrev, float wMid, float wNext, PlanPoint p0, PlanPoint p1,
                                 PlanPoint p2, PlanPoint p3);
// which 0: wall p1->p2 (w1), free at p1 and joined at p2; else wall p2->p3 (w2).
PlanLine wallSideJoinedOne(float w1, float w2, int which, PlanPoint p1, PlanPoint p2, PlanPoint p3);
PlanLine wallOtherSideJoinedOne(float w1, float w2, int which, PlanPoint p1, PlanPoint p2,
                                PlanPoint p3);
// Square cap across the start (which 0) or the end of wall a->b.
PlanLine wallEndCap(float w, int which, PlanPoint a, PlanPoint b);

// Both coordinates differ by less than kPointTolerance (0.1 apart is not equal).
bool pointsEqual(PlanPoint a, PlanPoint b);
bool pointsDiffer(PlanPoint a, PlanPoint b);
// a > b ordered by x, then by y, with kPointTolerance.
bool pointGreater(PlanPoint a, PlanPoint b);

// Angle of a direction in degrees, in [0, 360); 0 along +x, 90 along +y.
float directionAngle(PlanPoint v);
// Turn from direction b to direction a in degrees, in (0, 360]; equal gives 360.
float turnAngle(PlanPoint from, PlanPoint to);
