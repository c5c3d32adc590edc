// A DIMENSION without a block becomes a block of points, lines, solids and
// text built from its dimension style.

#include "cad/dxf/DrawingStore.h"

#include "cad/dxf/DxfText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace CADIO {

namespace {

constexpr double kPi = 3.1415926535;

// A plane point or direction; only + and scalar * are defined, which is all the midpoints and
// offsets below need.
struct Vec {
    double x, y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }

// Adds entities to one block, each a copy of the dimension's header with only type and colour
// replaced, so every piece keeps its layer and line type; addEntity gives each its id.
struct Piece {
    tag_DRAWING* drawing;
    int blockId;
    tag_ENTITYHEADER header;

    void add(int type, std::int16_t colour, const void* data)
    {
        tag_ENTITYHEADER h = header;
        h.type = static_cast<std::int16_t>(type);
        h.colour = colour;
        detail::addEntity(drawing, blockId, &h, data);
    }
    void line(Vec a, Vec b, std::int16_t colour)
    {
        tag_LINE l{};
        l.start[0] = a.x;
        l.start[1] = a.y;
        l.end[0] = b.x;
        l.end[1] = b.y;
        add(ENT_LINE, colour, &l);
    }
    void point(Vec p, std::int16_t colour)
    {
        tag_POINT pt{p.x, p.y, 0.0};
        add(ENT_POINT, colour, &pt);
    }
};

// The foot of p on the dimension line through l with slope m.
Vec foot(Vec p, Vec l, double m)
{
    // A horizontal dimension line: the foot keeps p's x and takes the line's y, where the general
    // formula would divide by zero.
    if (m == 0.0)
        return {p.x, l.y};
    // Where the line y = l.y + m·(x − l.x) meets its perpendicular through p. Example: m = 1, l =
    // (0, 0), p = (2, 0) gives x = 2 / 2 = 1, so the foot is (1, 1).
    const double x = (p.x / m + (p.y - l.y) + m * l.x) / (m + 1.0 / m);
    return {x, (x - l.x) * m + l.y};
}

// Draws the extension line from the measured point p towards its foot d, starting extLineOffset
// away from p and running extLineExtension past d; nothing is drawn when p already lies on the
// dimension line.
void extensionLine(Piece& piece, Vec p, Vec d, Vec l, double m, const tag_DIMSTYLE& s)
{
    if (m == 0.0) {
        const double side = l.y - p.y;
        if (side == 0.0)
            return;   // the origin lies on the dimension line
        const double sign = side > 0 ? 1.0 : -1.0;
        // Example: p = (0, 0), a line at y = 5, extension 1 and offset 0.5 give a line from (0, 6)
        // down to (0, 0.5).
        piece.line({p.x, l.y + sign * s.extLineExtension}, {p.x, p.y + sign * s.extLineOffset}, s.extLineColour);
        return;
    }
    const double dx = d.x - p.x;
    const double dy = d.y - p.y;
    if (dx == 0.0 && dy == 0.0)
        return;
    // u is the unit direction from p to d, so both offsets move along the extension line itself.
    const double phi = std::atan2(dy, dx);
    const Vec u{std::cos(phi), std::sin(phi)};
    piece.line(d + s.extLineExtension * u, p + s.extLineOffset * u, s.extLineColour);
}

// The slope angle of the segment, within −π/2..π/2; it does not tell which way the segment runs,
// so the caller adds π where needed. A vertical segment gives ±π/2, a single point 0.
double arrowAngle(Vec from, Vec to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (dx != 0.0)
        return std::atan(dy / dx);
    return dy > 0 ? kPi / 2 : (dy < 0 ? -kPi / 2 : 0.0);
}

} // namespace

// Adds the named arrowhead for the given end at (x, y): a unit shape from the table, scaled by
// size, rotated by angle and moved, stored as LINE or SOLID entities under the caller's header. A
// name with no row adds nothing.
void drawingAddArrowhead(tag_DRAWING* drawing, int blockId, const tag_ENTITYHEADER* header,
                         const char* name, int end, double x, double y, double angle, double size)
{
    static const struct {
        const char* name;
        int end;
        int type;
        double points[4][2];
    } kArrows[] = {
        {"ClosedFilled", 1, ENT_SOLID, {{0, 0}, {-1, -0.1667}, {-1, 0.1667}, {-1, 0.1667}}},
        {"ClosedFilled", 2, ENT_SOLID, {{0, 0}, {-1, -0.1667}, {-1, 0.1667}, {-1, 0.1667}}},
        {"Oblique", 1, ENT_LINE, {{-0.5, -0.5}, {0.5, 0.5}, {0, 0}, {0, 0}}},
        {"Oblique", 2, ENT_LINE, {{-0.5, -0.5}, {0.5, 0.5}, {0, 0}, {0, 0}}},
    };
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Rotates a table point by angle, scales it by size and moves it to (x, y); the shape's (0, 0)
    // becomes the tip at (x, y).
    auto place = [&](const double* p, double* out) {
        out[0] = x + size * (p[0] * c - p[1] * s);
        out[1] = y + size * (p[0] * s + p[1] * c);
        out[2] = 0.0;
    };
    // Every row matching both name and end is added, not only the first.
    for (const auto& row : kArrows) {
        if (std::strcmp(row.name, name) != 0 || row.end != end)
            continue;
        tag_ENTITYHEADER h = *header;
        h.type = static_cast<std::int16_t>(row.type);
        if (row.type == ENT_LINE) {
            tag_LINE l{};
            place(row.points[0], l.start);
            place(row.points[1], l.end);
            detail::addEntity(drawing, blockId, &h, &l);
        } else {
            tag_SOLID solid{};
            for (int i = 0; i < 4; ++i)
                place(row.points[i], solid.corners[i]);
            detail::addEntity(drawing, blockId, &h, &solid);
        }
    }
}

// Builds a new anonymous block for the dimension, fills it with the two definition points,
// dimension line, text, arrows and extension lines, then points the dimension's blockId at it.
void drawingExpandDimension(tag_ENTITYHEADER* header, tag_DRAWING* drawing, int blockId,
                            tag_DIMENSION* dimension, const tag_DIMSTYLE* style)
{
    (void)blockId;
    tag_BLOCKHEADER block{};
    // The name follows the highest "*D" number seen so far; the counter rises only once the block
    // is stored, and when addBlock refuses the name (taken, or no room for blocks) the dimension
    // keeps blockId 0 and nothing is drawn.
    std::snprintf(block.name, sizeof block.name, "*D%d", drawing->dimBlockCounter + 1);
    block.flags = 1;
    block.layerId = header->layerId;
    const int newBlock = detail::addBlock(drawing, &block);
    if (!newBlock)
        return;
    ++drawing->dimBlockCounter;

    const tag_DIMSTYLE& s = *style;
    Piece piece{drawing, newBlock, *header};
    const Vec p1{dimension->origin1[0], dimension->origin1[1]};
    const Vec p2{dimension->origin2[0], dimension->origin2[1]};
    const Vec l{dimension->definition[0], dimension->definition[1]};
    // The dimension's angle is in degrees; m is the slope of the dimension line through the
    // definition point l, and d1, d2 are where the two extension lines meet it.
    const double theta = dimension->angle * kPi / 180.0;
    const double m = std::tan(theta);
    const Vec d1 = foot(p1, l, m);
    const Vec d2 = foot(p2, l, m);

    piece.point(p1, header->colour);
    piece.point(p2, header->colour);

    const Vec mid = 0.5 * (d1 + d2);
    // Placement 0 breaks the dimension line around the text at its midpoint, 1 draws it whole with
    // the text lifted above; any other value draws neither the line nor the text.
    if (s.textPlacement == 0 || s.textPlacement == 1) {
        Vec at = mid;
        if (s.textPlacement == 0) {
            // An estimate of half the break: two gaps plus 0.3 of the text height per character.
            // Example: 4 characters, height 2.5, gap 1 give h = 2 + 3 = 5, so the line stops 5
            // short of the midpoint on each side.
            const double h = 2 * s.textGap + static_cast<double>(std::strlen(dimension->text)) * s.textHeight * 0.3;
            const double cx = std::fabs(std::cos(theta)) * h;
            const double cy = std::fabs(std::sin(theta)) * h;
            // The signs of d1.x − d2.x put e1 on d1's side of the midpoint and e2 on d2's.
            const Vec e1 = mid + Vec{std::copysign(cx, d1.x - d2.x), std::copysign(cy, d1.x - d2.x)};
            const Vec e2 = mid + Vec{std::copysign(cx, d2.x - d1.x), std::copysign(cy, d2.x - d1.x)};
            piece.line(d1, e1, s.dimLineColour);
            piece.line(e2, d2, s.dimLineColour);
        } else {
            piece.line(d1, d2, s.dimLineColour);
            // Half the text height plus the gap, moved perpendicular to the line, so the text sits
            // clear of it.
            const double lift = s.textHeight / 2 + s.textGap;
            at = mid + lift * Vec{std::cos(theta + kPi / 2), std::sin(theta + kPi / 2)};
        }
        tag_TEXT text{};
        text.first[0] = text.second[0] = at.x;
        text.first[1] = text.second[1] = at.y;
        text.height = s.textHeight;
        text.rotation = dimension->angle;
        text.justification = 4;
        text.styleId = s.textStyleId;
        copyText(text.text, kNameSize, dimension->text);
        piece.add(ENT_TEXT, s.textColour, &text);
    }

    // Each arrow's angle points its tip outwards at its end, with its body lying back towards the
    // other end. Example: d1 = (0, 0), d2 = (4, 0) give beta = 0, a1 = π at d1 and a2 = 0 at d2;
    // for a vertical line the y order decides instead.
    const double beta = arrowAngle(d1, d2);
    double a1, a2;
    if (d2.x > d1.x) {
        a1 = beta + kPi;
        a2 = beta;
    } else if (d2.x < d1.x) {
        a1 = beta;
        a2 = beta + kPi;
    } else {
        a1 = d1.y >= d2.y ? beta + kPi : beta;
        a2 = d2.y > d1.y ? beta + kPi : beta;
    }
    // Arrowheads take the dimension line's colour rather than the dimension's.
    tag_ENTITYHEADER arrowHeader = *header;
    arrowHeader.colour = s.dimLineColour;
    drawingAddArrowhead(drawing, newBlock, &arrowHeader, s.arrow1, 1, d1.x, d1.y, a1, s.arrowSize);
    drawingAddArrowhead(drawing, newBlock, &arrowHeader, s.arrow2, 2, d2.x, d2.y, a2, s.arrowSize);

    extensionLine(piece, p1, d1, l, m, s);
    extensionLine(piece, p2, d2, l, m, s);

    // Written to the caller's copy, so addEntity stores the dimension with its new block.
    dimension->blockId = newBlock;
}

} // namespace CADIO
