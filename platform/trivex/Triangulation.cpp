#include "platform/trivex/Triangulation.h"

#include "platform/trivex/EarClipper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Trivex {

namespace {

// Twice the signed area of a ring of input indices (positive: counter-clockwise).
double ringArea(const std::vector<Vector2>& pts, const std::vector<int>& ring)
{
    double a = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        a += (pts[ring[j]].x - pts[ring[i]].x) * (pts[ring[j]].y + pts[ring[i]].y);
    return a;
}

// An index list as an open ring: indices outside the point list and repeated
// consecutive points dropped, the closing repeat removed. Sets `bad` when an
// index had to be skipped.
std::vector<int> cleanRing(const std::vector<Vector2>& pts, const std::vector<int>& list, bool& bad)
{
    std::vector<int> ring;
    ring.reserve(list.size());
    const int n = static_cast<int>(pts.size());
    for (int i : list) {
        if (i < 0 || i >= n) {
            bad = true;
            continue;
        }
        if (ring.empty() || pts[ring.back()] != pts[i])
            ring.push_back(i);
    }
    while (ring.size() > 1 && pts[ring.front()] == pts[ring.back()])
        ring.pop_back();
    return ring;
}

} // namespace

bool triangulationPolygon(const std::vector<Vector2>& points, HoleLists& holeLists,
                          std::vector<Vector2>& outPoints, std::vector<int>& outIndices)
{
    bool bad = false;
    const auto outerIt = holeLists.find(0);
    if (outerIt == holeLists.end())
        return false;
    std::vector<int> outer = cleanRing(points, outerIt->second, bad);
    if (outer.size() < 3)
        return false;
    const double outerArea = ringArea(points, outer);
    if (outerArea == 0)
        return false;
    const bool clockwise = outerArea < 0;
    if (clockwise)
        std::reverse(outer.begin(), outer.end());

    std::vector<std::vector<int>> holes;
    double holeArea = 0;
    for (const auto& [key, list] : holeLists) {
        if (key == 0)
            continue;
        std::vector<int> hole = cleanRing(points, list, bad);
        if (hole.size() < 3)
            continue;
        const double area = ringArea(points, hole);
        if (area == 0)
            continue;
        if (area > 0)
            std::reverse(hole.begin(), hole.end());
        holeArea += std::fabs(area);
        holes.push_back(std::move(hole));
    }

    std::size_t ringPoints = outer.size();
    for (const std::vector<int>& hole : holes)
        ringPoints += hole.size() + 2;
    // How far the triangles are from covering the polygon: area missing or
    // covered twice, and triangles turning the wrong way.
    const double expected = std::fabs(outerArea) - holeArea;
    auto error = [&](const std::vector<int>& t) {
        double sum = 0, flipped = 0;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector2& a = points[t[i]];
            const Vector2& b = points[t[i + 1]];
            const Vector2& c = points[t[i + 2]];
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            sum += std::fabs(area);
            if (area < 0)
                flipped += -area;
        }
        return std::fabs(sum - expected) + flipped;
    };
    auto clip = [&](bool lowerHolesFirst) {
        EarClipper clipper(points, lowerHolesFirst);
        clipper.reserve(ringPoints);
        clipper.setOuter(outer);
        for (const std::vector<int>& hole : holes)
            clipper.addHole(hole);
        std::vector<int> t;
        t.reserve(3 * ringPoints);
        clipper.run(t);
        return t;
    };

    // Holes that touch several others can trap one joining order; the other
    // order takes over when the first leaves area uncovered or covered twice.
    std::vector<int> triangles = clip(true);
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(outerArea));
    if (!holes.empty()) {
        const double first = error(triangles);
        if (first > tolerance) {
            std::vector<int> other = clip(false);
            if (error(other) < first)
                triangles.swap(other);
        }
    }

    // Each distinct input point becomes one out point, in order of first use.
    // Equal points are found through a hash table of the positions used;
    // each index then names the first index seen at its position.
    // Scratch tables kept between calls: a mesh build triangulates many
    // small polygons.
    thread_local std::vector<int> used, sameAs, table, outOf;
    thread_local std::vector<char> isUsed;
    used.clear();
    used.reserve(triangles.size());
    isUsed.assign(points.size(), 0);
    sameAs.assign(points.size(), -1);
    for (int idx : triangles)
        if (!isUsed[idx]) {
            isUsed[idx] = 1;
            // A point that is not a number equals nothing: it stands alone.
            if (std::isnan(points[idx].x) || std::isnan(points[idx].y))
                sameAs[idx] = idx;
            else
                used.push_back(idx);
        }
    std::size_t slots = 16;
    while (slots < 2 * used.size())
        slots *= 2;
    table.assign(slots, -1);
    auto bitsOf = [](double v) {
        v += 0.0; // -0.0 hashes as 0.0, which it equals
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int idx : used) {
        // Coordinates often differ only in their high bits: mixed down.
        std::uint64_t h = bitsOf(points[idx].x) ^ (bitsOf(points[idx].y) * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        for (std::size_t slot = static_cast<std::size_t>(h) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const int other = table[slot];
            if (other < 0) {
                table[slot] = idx;
                sameAs[idx] = idx;
                break;
            }
            if (points[other] == points[idx]) {
                sameAs[idx] = other;
                break;
            }
        }
    }
    outOf.assign(points.size(), -1);
    outIndices.reserve(outIndices.size() + triangles.size());
    int next = static_cast<int>(outPoints.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int tri[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (clockwise)
            std::swap(tri[1], tri[2]);
        for (int idx : tri) {
            int& o = outOf[sameAs[idx]];
            if (o < 0) {
                o = next++;
                outPoints.push_back(points[idx]);
            }
            outIndices.push_back(o);
        }
    }
    return !bad;
}

} // namespace Trivex
