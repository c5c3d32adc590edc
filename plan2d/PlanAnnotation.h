#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanGeometry.h"

#include <string>
#include <utility>
#include <vector>

class PlanTransform;

// Text and its top-left corner in window pixels.
struct LengthLabel
{
    std::string text;
    int x = 0;
    int y = 0;
};

// A dimension between two plan points: its two extension lines and the line
// between them, in plan units. `a` and `b` are the points in drawing order;
// `normal` is the unit normal of ab scaled by the side's sign.
struct DimensionLines
{
    PlanPoint a;
    PlanPoint b;
    PlanPoint normal;
    float offset = 0.f;     // extension length, plan units
    float textOffset = 0.f; // distance of the text's line from ab, plan units
    PlanLine extensionA;
    PlanLine extensionB;
    PlanLine line;
};

// The dimension's text, its top-left corner in pixels and its escapement
// (counter-clockwise on screen, tenths of a degree).
struct DimensionText
{
    std::string text;
    int x = 0;
    int y = 0;
    int escapement = 0;
};

// Where the plan's labels and dimension lines go. Plain geometry, so the
// drawing code only draws what these compute.
class PlanAnnotation
{
public:
    // Sides and caps of a free-standing wall from start to end.
    static std::vector<PlanLine> freeWallOutline(PlanPoint start, PlanPoint end, float thickness);
    // "1.60米,0.00度" for a wall drawn from start to end (plan units), placed
    // near the end's pixel and kept inside the client width.
    static LengthLabel lengthLabel(PlanPoint start, PlanPoint end, PlanPoint endPixel,
                                   int clientWidth);
    // False when nothing is drawn (equal points, or a line too short).
    static bool dimensionLines(int side, PlanPoint a, PlanPoint b, float zoom, DimensionLines& out);
    // "%0.2f米" along the line, reading from its left (or upper) end and
    // centred on it.
    static DimensionText dimensionText(const DimensionLines& d, const PlanTransform& transform);
    // The four measured stretches beside an opening: on each side, from the
    // side's first end to the foot of the nearer opening end and from its
    // other end to the foot of the farther one. False when a foot falls off
    // its side or the opening has no direction.
    static bool openingDimensionParts(const OutlineSegment& sideA, const OutlineSegment& sideB,
                                      PlanPoint centre, float dx, float dy, float width,
                                      std::vector<std::pair<PlanPoint, PlanPoint>>& parts);
    // Characters of UTF-8 text (code points).
    static int characterCount(const std::string& text);
};
