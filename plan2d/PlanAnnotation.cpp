/*
 * Computes where plan labels and dimension lines go, in plan units or window pixels, for the
 * drawing code to draw. Lengths convert to metres through PlanModel::kUnitsPerMetre and print with
 * two decimals. Text width is estimated at 10 pixels per UTF-8 character, so placement uses
 * characterCount rather than the byte length.
 */
#include "plan2d/PlanAnnotation.h"

#include "plan2d/PlanModel.h"
#include "plan2d/PlanTransform.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

constexpr float kPi = 3.1415926f;

// Two decimals in the C locale, whatever the user's.
std::string fixed2(float v)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

} // namespace

int PlanAnnotation::characterCount(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::vector<PlanLine> PlanAnnotation::freeWallOutline(PlanPoint start, PlanPoint end,
                                                      float thickness)
{
    const PlanPoint d = end - start;
    PlanPoint n{-d.y, d.x}; // exact for axis-aligned walls
    normalise2(n);
    const PlanPoint h = n * (thickness / 2);
    return {{start + h, end + h}, {end - h, start - h}, {start + h, start - h}, {end - h, end + h}};
}

LengthLabel PlanAnnotation::lengthLabel(PlanPoint start, PlanPoint end, PlanPoint endPixel,
                                        int clientWidth)
{
    const float length = pointDistance(start, end);
    float angle = 0.f;
    if (length > 0.f)
        angle = std::acos(std::fmax(-1.f, std::fmin(1.f, (end.x - start.x) / length))) * 180.f / kPi;
    LengthLabel label;
    label.text = fixed2(length / PlanModel::kUnitsPerMetre) + "米," + fixed2(angle) + "度";
    const float n = static_cast<float>(characterCount(label.text));
    const float w = static_cast<float>(clientWidth);
    float x;
    // With n characters the label is taken as (n + 2) × 10 pixels wide: "1.60米,0.00度" has 11, so
    // 130 pixels, and an end at x 40 puts the label at x 0.
    if (endPixel.x - (n + 2) * 10 * 0.5f < 0)
        x = 0;
    else if (endPixel.x + (n * 10 + 2) * 0.5f > w)
        x = w - (n + 2) * 10;
    else
        x = endPixel.x - (n + 2) * 10 * 0.5f;
    label.x = static_cast<int>(x);
    label.y = static_cast<int>(endPixel.y > 50 ? endPixel.y - 30 : endPixel.y + 30);
    return label;
}

bool PlanAnnotation::dimensionLines(int side, PlanPoint a, PlanPoint b, float zoom,
                                    DimensionLines& out)
{
    if (pointsEqual(a, b))
        return false;
    // Afterwards a.x > b.x, or the x values are within 0.5 and a.y > b.y, so the side picked does
    // not depend on the order the points come in.
    if (!(a.x > b.x || (std::fabs(a.x - b.x) < 0.5f && a.y > b.y)))
        std::swap(a, b);
    const float sign = side == 0 ? -1.f : 1.f;
    // The extension is 35 pixels on screen at any zoom: at zoom 2 it is 17.5 plan units, towards
    // -v for side 0.
    const float e = 35.f / zoom * sign;
    const PlanPoint ab = b - a;
    PlanPoint v{-ab.y, ab.x};
    normalise2(v);
    out.a = a;
    out.b = b;
    out.normal = v * sign;
    out.offset = e;
    out.textOffset = 20.f / zoom;
    out.extensionA = {a, a + v * e};
    out.extensionB = {b, b + v * e};
    out.line = {a + v * (e / 2), b + v * (e / 2)};
    const PlanPoint gap = out.line.end - out.line.start;
    // The line is ab shifted along the normal, so this tests whether a and b lie within 0.5 of
    // each other in both x and y.
    return !(std::fabs(gap.x) < 0.5f && std::fabs(gap.y) < 0.5f);
}

DimensionText PlanAnnotation::dimensionText(const DimensionLines& d, const PlanTransform& transform)
{
    DimensionText t;
    const float length = pointDistance(d.a, d.b);
    t.text = fixed2(length / PlanModel::kUnitsPerMetre) + "米";
    // Read from the end with the smaller x, or the upper end of a vertical line.
    const bool fromA = std::fabs(d.a.x - d.b.x) < 0.5f ? d.a.y < d.b.y : d.a.x < d.b.x;
    const PlanPoint start = fromA ? d.a : d.b;
    PlanPoint dir = (fromA ? d.b : d.a) - start;
    normalise2(dir);
    // Radians times 1800/π give tenths of a degree: dir (0.7071, -0.7071) gives 450.
    t.escapement = static_cast<int>(std::lround(std::atan2(-dir.y, dir.x) * 1800.0 / kPi));
    const float n = static_cast<float>(characterCount(t.text));
    // Centred in pixels: the font does not scale with the zoom.
    const float along = (length * transform.zoom - n * 10.f) / 2;
    const PlanPoint p = transform.worldToWindow(start + d.normal * d.textOffset) + dir * along;
    t.x = static_cast<int>(p.x);
    t.y = static_cast<int>(p.y);
    return t;
}

bool PlanAnnotation::openingDimensionParts(const OutlineSegment& sideA,
                                           const OutlineSegment& sideB, PlanPoint centre,
                                           float dx, float dy, float width,
                                           std::vector<std::pair<PlanPoint, PlanPoint>>& parts)
{
    parts.clear();
    PlanPoint u{dx, dy};
    if (!(normalise2(u) > 0.f))
        return false;
    if (u.x < 0.f || (u.x == 0.f && u.y < 0.f))
        u = u * -1.f;
    const PlanPoint e1 = centre - u * (width / 2), e2 = centre + u * (width / 2);
    for (const OutlineSegment& s : {sideA, sideB}) {
        PlanPoint p{s.x1, s.y1}, q{s.x2, s.y2};
        const bool byX = std::fabs(p.x - q.x) >= 0.5f;
        if (byX ? p.x > q.x : p.y > q.y)
            std::swap(p, q);
        const bool e1Nearer = pointDistance(p, e1) <= pointDistance(p, e2);
        PlanPoint footNear, footFar;
        if (footOnSegment(e1Nearer ? e1 : e2, p, q, footNear) != 1 ||
            footOnSegment(e1Nearer ? e2 : e1, p, q, footFar) != 1) {
            // The list is cleared on failure, so callers never get a partial set.
            parts.clear();
            return false;
        }
        parts.emplace_back(p, footNear);
        parts.emplace_back(q, footFar);
    }
    return true;
}
