/*
 * Builds window and door symbols from unit outlines and places them on a wall. place scales,
 * mirrors, turns and moves a template. The direction helpers pick the direction each symbol is
 * turned to.
 */
#include "plan2d/OpeningSymbol.h"

#include <cmath>

std::vector<OutlineSegment> OpeningSymbol::windowTemplate()
{
    return {{-0.5f, -0.5f, -0.5f, 0.5f},
            {0.5f, -0.5f, 0.5f, 0.5f},
            {-0.5f, 0.25f, 0.5f, 0.25f},
            {-0.5f, -0.25f, 0.5f, -0.25f}};
}

std::vector<OutlineSegment> OpeningSymbol::doorTemplate()
{
    // The arc points lie 1 unit from the hinge (0.5, 0), 22.5 degrees apart, and the leaf runs
    // from the hinge to (0.5, 1).
    return {{-0.5f, -0.1f, -0.5f, 0.f},
            {-0.5f, 0.f, 0.5f, 0.f},
            {0.5f, 0.f, 0.5f, -0.1f},
            {-0.5f, -0.1f, 0.5f, -0.1f},
            {-0.5f, -0.1f, -0.42388f, 0.382683f},
            {-0.42388f, 0.382683f, -0.207107f, 0.707107f},
            {-0.207107f, 0.707107f, 0.117317f, 0.92388f},
            {0.117317f, 0.92388f, 0.5f, 1.0f},
            {0.5f, 1.0f, 0.5f, 0.f}};
}

std::vector<OutlineSegment> OpeningSymbol::place(const std::vector<OutlineSegment>& unit,
                                                 PlanPoint centre, float dx, float dy, float along,
                                                 float across, bool mirrored)
{
    std::vector<OutlineSegment> out;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.f))
        return out;
    // The clamp keeps rounding from pushing dx / len outside acos's domain. acos gives 0..π, and
    // for dy < 0 the angle becomes 2π − m: (0, -1) gives 3π/2.
    float m = std::acos(std::fmax(-1.f, std::fmin(1.f, dx / len)));
    if (dy < 0.f)
        m = 6.2831852f - m;
    const float flip = mirrored ? -1.f : 1.f;
    const float cosine = std::cos(m), sine = std::sin(m);
    auto map = [&](float x, float y) {
        return rotateVector2(cosine, sine, PlanPoint{x * along * flip, y * across}) + centre;
    };
    out.reserve(unit.size());
    for (const OutlineSegment& s : unit) {
        const PlanPoint a = map(s.x1, s.y1), b = map(s.x2, s.y2);
        out.push_back({a.x, a.y, b.x, b.y});
    }
    return out;
}

PlanPoint OpeningSymbol::windowDirection(PlanPoint c1, PlanPoint c2)
{
    PlanPoint d = c1 - c2;
    if (d.y < 0.f)
        d = d * -1.f;
    return d;
}

PlanPoint OpeningSymbol::doorDirection(PlanPoint c1, PlanPoint c2)
{
    bool firstIsSmaller = c1.x < c2.x;
    if (c1.x == c2.x)
        firstIsSmaller = c1.y > c2.y;
    // For example, c1 (1, 5) and c2 (4, 2) give (-3, 3); c1 (2, 1) and c2 (2, 5) give (0, 4).
    return firstIsSmaller ? c1 - c2 : c2 - c1;
}
