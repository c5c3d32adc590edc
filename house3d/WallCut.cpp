/*
 * Cuts a rectangular panel out of a wall face, working in a 2D frame where u runs along the face
 * and v is the height. cutFace clips the dragged rectangle to the face box held under key 0 and
 * sorts the other opening boxes into those strictly inside the panel and those crossing its edge.
 * It then passes the panel and each crossing opening through subtract. subtract rebuilds the
 * remaining area on a grid of cells and traces the outlines back out. The pieces and the inner
 * openings are lifted back into 3D in the face's plane. classifySegments is a separate
 * segment-relation test that shares the 2D helpers.
 */
#include "house3d/WallCut.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace HOUSE3D {
namespace WallCut {

namespace {

float cross(const Vec2& a, const Vec2& b)
{
    // The z component of the 2D cross product: positive when b turns left (counter-clockwise) from
    // a.
    return a.u * b.v - a.v * b.u;
}

Vec2 minus(const Vec2& a, const Vec2& b)
{
    return {a.u - b.u, a.v - b.v};
}

float dot(const Vec2& a, const Vec2& b)
{
    return a.u * b.u + a.v * b.v;
}

bool near(const Vec2& a, const Vec2& b)
{
    // A per-axis tolerance of 0.1 in face units, not a true distance.
    return std::fabs(a.u - b.u) < 0.1f && std::fabs(a.v - b.v) < 0.1f;
}

bool insideOddEven(const std::vector<Vec2>& polygon, float u, float v)
{
    bool in = false;
    const std::size_t n = polygon.size();
    // Ray casting towards +u: each edge that straddles height v strictly to the right of u flips
    // the state. Edges with a.v == b.v never pass the straddle test, so the division below never
    // divides by zero.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        if ((a.v > v) != (b.v > v)) {
            const float at = (b.u - a.u) * (v - a.v) / (b.v - a.v) + a.u;
            if (u < at)
                in = !in;
        }
    }
    return in;
}

double signedArea(const std::vector<Vec2>& loop)
{
    // The shoelace sum is accumulated in double; a positive result means counter-clockwise with v
    // up.
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec2& p = loop[i];
        const Vec2& q = loop[(i + 1) % loop.size()];
        a += double(p.u) * q.v - double(q.u) * p.v;
    }
    return a / 2;
}

// Drops points that continue a straight line.
std::vector<Vec2> dropStraightPoints(const std::vector<Vec2>& loop)
{
    std::vector<Vec2> out;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& prev = loop[(i + n - 1) % n];
        const Vec2& cur = loop[i];
        const Vec2& next = loop[(i + 1) % n];
        // A zero cross product also drops a repeated point and a point where the outline doubles
        // back on itself, since both give parallel or zero-length neighbouring edges.
        if (cross(minus(cur, prev), minus(next, cur)) != 0.0f)
            out.push_back(cur);
    }
    return out;
}

std::vector<float> uniqueSorted(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace

int classifySegments(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4)
{
    // Disjoint bounding boxes cannot meet; rejecting them first keeps collinear but separated
    // segments out of the cases below.
    if (std::max(p1.u, p2.u) < std::min(p3.u, p4.u) || std::max(p3.u, p4.u) < std::min(p1.u, p2.u) ||
        std::max(p1.v, p2.v) < std::min(p3.v, p4.v) || std::max(p3.v, p4.v) < std::min(p1.v, p2.v))
        return 0;
    const Vec2 d12 = minus(p2, p1);
    const Vec2 d34 = minus(p4, p3);
    const float c1 = cross(minus(p3, p1), d12);
    const float c2 = cross(minus(p4, p1), d12);
    const float c3 = cross(minus(p1, p3), d34);
    const float c4 = cross(minus(p2, p3), d34);
    // c1/c2 tell which side of P1P2 the points P3 and P4 lie on, and c3/c4 the same for P1 and P2
    // against P3P4. Example: P1(0,0) P2(2,0) P3(1,-1) P4(1,1) gives c1 = 2, c2 = -2, c3 = -2, c4 =
    // 2, so both products are negative and the result is 1.
    if (c1 * c2 > 0 || c3 * c4 > 0)
        return 0;
    if (c1 * c2 < 0 && c3 * c4 < 0)
        return 1;
    // All four zero means the segments are collinear. Case 5 needs each start to lie behind the
    // other start, measured along the other segment's direction.
    if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) {
        if (near(p1, p3))
            return 3;
        if (dot(minus(p4, p1), minus(p3, p1)) < 0 && dot(minus(p2, p3), minus(p1, p3)) < 0)
            return 5;
    }
    if (near(p1, p3))
        return 3;
    // c3 == 0 puts P1 on the line of P3P4, and the negative dot product puts it between P3 and P4.
    if (c3 == 0 && dot(minus(p4, p1), minus(p3, p1)) < 0)
        return 2;
    if (c1 == 0 && dot(minus(p2, p3), minus(p1, p3)) < 0)
        return 4;
    return 0;
}

std::vector<std::vector<Vec2>> subtract(const std::vector<Vec2>& subject, const Rect& cut, bool ccw)
{
    std::vector<std::vector<Vec2>> result;
    // The cut's edges join the subject's coordinates in the grid below, so every cell lies wholly
    // inside or wholly outside each shape.
    if (subject.size() < 3)
        return result;
    // Cells between every coordinate the two shapes use: a cell is kept when
    // its centre lies in the subject and not in the cut.
    std::vector<float> us{cut.u0, cut.u1}, vs{cut.v0, cut.v1};
    for (const Vec2& p : subject) {
        us.push_back(p.u);
        vs.push_back(p.v);
    }
    us = uniqueSorted(us);
    vs = uniqueSorted(vs);
    // us and vs always hold at least the cut's two values; if those coincide with every subject
    // coordinate a count is zero and no cell exists.
    const std::size_t nu = us.size() - 1, nv = vs.size() - 1;
    std::vector<char> kept(nu * nv, 0);
    auto keptAt = [&](long i, long j) {
        // Cells outside the grid count as not kept, so kept cells on the grid's border still get
        // boundary edges.
        return i >= 0 && j >= 0 && i < long(nu) && j < long(nv) && kept[std::size_t(j) * nu + std::size_t(i)];
    };
    for (std::size_t j = 0; j < nv; ++j)
        for (std::size_t i = 0; i < nu; ++i) {
            // The centre of a cell is never on a grid line, so it is never on an edge of either
            // shape. The strict comparisons therefore decide the cut test without ties.
            const float cu = (us[i] + us[i + 1]) / 2, cv = (vs[j] + vs[j + 1]) / 2;
            const bool inCut = cu > cut.u0 && cu < cut.u1 && cv > cut.v0 && cv < cut.v1;
            kept[j * nu + i] = !inCut && insideOddEven(subject, cu, cv);
        }
    // Boundary edges with the kept side on their left, as grid point pairs.
    using Node = std::pair<long, long>;
    std::multimap<Node, Node> edges;
    for (long j = 0; j < long(nv); ++j)
        for (long i = 0; i < long(nu); ++i) {
            if (!keptAt(i, j))
                continue;
            // Each side of a kept cell next to an unkept or outside cell becomes an edge. Edges
            // run +u along the bottom, +v on the right, -u along the top and -v on the left, so
            // outer boundaries run counter-clockwise in grid indices and hole boundaries
            // clockwise.
            if (!keptAt(i, j - 1))
                edges.insert({{i, j}, {i + 1, j}});
            if (!keptAt(i + 1, j))
                edges.insert({{i + 1, j}, {i + 1, j + 1}});
            if (!keptAt(i, j + 1))
                edges.insert({{i + 1, j + 1}, {i, j + 1}});
            if (!keptAt(i - 1, j))
                edges.insert({{i, j + 1}, {i, j}});
        }
    auto pointOf = [&](const Node& n) { return Vec2{us[std::size_t(n.first)], vs[std::size_t(n.second)]}; };
    while (!edges.empty()) {
        // The multimap orders nodes by u index, then v index, so each trace starts at the lowest
        // remaining node of the leftmost column.
        auto first = edges.begin();
        const Node start = first->first;
        Node from = first->first, to = first->second;
        edges.erase(first);
        std::vector<Vec2> loop{pointOf(start)};
        while (to != start) {
            loop.push_back(pointOf(to));
            // Where two parts meet at a point, the sharpest left turn keeps them apart.
            const long du = to.first - from.first, dv = to.second - from.second;
            auto range = edges.equal_range(to);
            auto best = range.first;
            long bestScore = -2;
            for (auto it = range.first; it != range.second; ++it) {
                const long eu = it->second.first - to.first, ev = it->second.second - to.second;
                const long turn = du * ev - dv * eu; // > 0 left
                // Only the direction of the turn counts: left scores 1, straight 0, right -1.
                // bestScore starts below all three so any outgoing edge can be chosen.
                const long score = turn > 0 ? 1 : (turn == 0 ? 0 : -1);
                if (score > bestScore) {
                    bestScore = score;
                    best = it;
                }
            }
            if (range.first == range.second)
                break; // cannot happen for a closed boundary; stop rather than loop
            from = to;
            to = best->second;
            edges.erase(best);
        }
        std::vector<Vec2> clean = dropStraightPoints(loop);
        // Hole boundaries come out clockwise, so their area is negative.
        if (clean.size() < 3 || signedArea(clean) <= 0)
            continue; // a hole's boundary: a cut that reaches the border opens none
        // The traced loops are counter-clockwise, so reversing them yields the clockwise winding.
        if (!ccw)
            std::reverse(clean.begin(), clean.end());
        // Start where the subject would: at its earliest point that remains.
        std::size_t startAt = clean.size();
        // Exact comparison works because grid points are copies of the subject's own coordinates.
        // When no subject point survives, the loop keeps its traced start.
        for (const Vec2& s : subject) {
            auto it = std::find(clean.begin(), clean.end(), s);
            if (it != clean.end()) {
                startAt = std::size_t(it - clean.begin());
                break;
            }
        }
        if (startAt < clean.size())
            std::rotate(clean.begin(), clean.begin() + long(startAt), clean.end());
        result.push_back(std::move(clean));
    }
    return result;
}

std::optional<Panel> cutFace(const std::map<int, CornerBox>& openingCorners, const Vec3& faceNormal, bool alongZ,
                             const Vec3& c1, const Vec3& c2)
{
    auto box0 = openingCorners.find(0);
    if (box0 == openingCorners.end())
        return std::nullopt;
    auto u = [alongZ](const Vec3& p) { return alongZ ? p.z : p.x; };
    // The direction of the face box along u decides the ordering for every box in the map,
    // openings included.
    const bool forward = u(box0->second.second) >= u(box0->second.first);
    auto ordered = [forward](const CornerBox& box) {
        if (forward)
            return box;
        const Vec3& a = box.first;
        const Vec3& b = box.second;
        // For a backward face the horizontal coordinates of the two corners are swapped and the
        // heights kept, so first holds the smaller u.
        return CornerBox{Vec3(b.x, a.y, b.z), Vec3(a.x, b.y, a.z)};
    };

    Vec3 left = c1, right = c2;
    if (u(c2) < u(c1))
        std::swap(left, right);
    float vmin = std::min(c1.y, c2.y), vmax = std::max(c1.y, c2.y);
    const CornerBox face = ordered(box0->second);
    const Vec3& a = face.first;
    const Vec3& b = face.second;
    // The clipped rectangle must overlap the face with positive extent on both axes. Touching
    // edges count as a miss.
    if (!(u(a) < u(right) && u(b) > u(left) && a.y < vmax && b.y > vmin))
        return std::nullopt;
    if (u(a) > u(left)) {
        // Both x and z come from the face corner, so the clipped corner lies on the face even off
        // the u axis.
        left.x = a.x;
        left.z = a.z;
    }
    if (a.y > vmin)
        vmin = a.y;
    if (u(b) < u(right)) {
        right.x = b.x;
        right.z = b.z;
    }
    if (b.y < vmax)
        vmax = b.y;
    const float lu = u(left), ru = u(right);
    // Returning here also guarantees ru != lu, which the lift below divides by.
    if (std::fabs(ru - lu) * std::fabs(vmax - vmin) == 0.0f)
        return std::nullopt;

    std::vector<Rect> crossing, holes;
    for (const auto& [key, raw] : openingCorners) {
        if (key == 0)
            continue;
        const CornerBox box = ordered(raw);
        const Rect r{u(box.first), box.first.y, u(box.second), box.second.y};
        // An opening that covers the whole clipped panel leaves nothing to build.
        if (r.u0 <= lu && r.u1 >= ru && r.v0 <= vmin && r.v1 >= vmax)
            return std::nullopt;
        if (r.u0 >= ru || r.u1 <= lu || r.v0 >= vmax || r.v1 <= vmin)
            continue;
        // Only an opening strictly inside the panel on all four sides becomes a hole. One that
        // touches or crosses the panel's border must reshape the outline through subtract instead.
        if (r.u0 > lu && r.v0 > vmin && r.u1 < ru && r.v1 < vmax)
            holes.push_back(r);
        else
            crossing.push_back(r);
    }

    const Vec3 lb(left.x, vmin, left.z), lt(left.x, vmax, left.z), rb(right.x, vmin, right.z);
    const Vec3 rt(right.x, vmax, right.z);
    // The panel's left side pointing down, crossed with its bottom pointing right, is compared
    // against the face normal. A positive result selects a counter-clockwise outline in (u, v),
    // and the same flag is passed to subtract so the pieces keep that winding.
    const bool wound = (lb - lt).cross(rb - lb).dot(faceNormal) > 0.0f;
    std::vector<std::vector<Vec2>> polygons;
    if (wound)
        polygons.push_back({{lu, vmax}, {lu, vmin}, {ru, vmin}, {ru, vmax}});
    else
        polygons.push_back({{ru, vmin}, {lu, vmin}, {lu, vmax}, {ru, vmax}});
    for (const Rect& r : crossing) {
        std::vector<std::vector<Vec2>> next;
        for (const auto& polygon : polygons)
            for (auto& piece : subtract(polygon, r, wound))
                next.push_back(std::move(piece));
        polygons = std::move(next);
    }
    if (polygons.empty())
        return std::nullopt;

    // Back into the face's plane: the other horizontal coordinate follows u
    // from the left corner to the right one.
    auto lift = [&](const Vec2& p) {
        // t is 0 at the left corner and 1 at the right one, so points between them follow the face
        // even when it is not aligned with an axis.
        const float t = (p.u - lu) / (ru - lu);
        if (alongZ)
            return Vec3(left.x + t * (right.x - left.x), p.v, p.u);
        return Vec3(p.u, p.v, left.z + t * (right.z - left.z));
    };
    Panel panel;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        std::vector<Vec3>& loop = panel.outline[int(k)][0];
        for (const Vec2& p : polygons[k])
            loop.push_back(lift(p));
    }
    for (const Rect& r : holes) {
        for (std::size_t k = 0; k < polygons.size(); ++k) {
            // A hole goes into the first piece whose points reach past all four of its sides. If
            // no piece qualifies, that hole is left out.
            bool below = false, above = false, under = false, over = false;
            for (const Vec2& p : polygons[k]) {
                below = below || p.u < r.u0;
                above = above || p.u > r.u1;
                under = under || p.v < r.v0;
                over = over || p.v > r.v1;
            }
            if (!(below && above && under && over))
                continue;
            // Listed up the left side first, this loop runs clockwise, the opposite of the
            // counter-clockwise outline; the reversal keeps it opposite for the other winding.
            std::vector<Vec2> hole{{r.u0, r.v0}, {r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}};
            if (!wound)
                std::reverse(hole.begin(), hole.end());
            auto& loops = panel.outline[int(k)];
            // The new loop is indexed by the current loop count, so the outer loop stays at index
            // 0 and each hole follows those already present.
            std::vector<Vec3>& loop = loops[int(loops.size())];
            for (const Vec2& p : hole)
                loop.push_back(lift(p));
            break;
        }
    }
    // The corners come from the clipped rectangle, not from the pieces that remain after the
    // openings are taken out.
    panel.minCorner = lb;
    panel.maxCorner = rt;
    return panel;
}

} // namespace WallCut
} // namespace HOUSE3D
