#include "platform/trivex/Triangulation.h"

#include "platform/trivex/EarClipper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Trivex {

namespace {

// Twice the signed area of a ring of input indices (positive: counter-clockwise).
double ringArea(const std::vector<Vector2>& pts, const int* ring, std::size_t count)
{
    double a = 0;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++)
        a += (pts[ring[j]].x - pts[ring[i]].x) * (pts[ring[j]].y + pts[ring[i]].y);
    return a;
}

// Appends an index list to `rings` as an open ring: indices outside the
// point list and repeated consecutive points dropped, the closing repeat
// removed. Returns its length; sets `bad` when an index had to be skipped.
std::size_t cleanRing(const std::vector<Vector2>& pts, const std::vector<int>& list, bool& bad,
                      std::vector<int>& rings)
{
    const std::size_t begin = rings.size();
    const int n = static_cast<int>(pts.size());
    for (int i : list) {
        if (i < 0 || i >= n) {
            bad = true;
            continue;
        }
        if (rings.size() == begin || pts[rings.back()] != pts[i])
            rings.push_back(i);
    }
    while (rings.size() > begin + 1 && pts[rings[begin]] == pts[rings.back()])
        rings.pop_back();
    return rings.size() - begin;
}

// A mix of a point's coordinates for the table of equal points; -0.0 mixes
// as 0.0, which it equals.
std::uint64_t placeHash(const Vector2& v)
{
    auto bitsOf = [](double d) {
        d += 0.0;
        std::uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    // Coordinates often differ only in their high bits: mixed down.
    std::uint64_t h = bitsOf(v.x) ^ (bitsOf(v.y) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Tables kept between calls: a mesh build triangulates many small polygons.
struct Scratch {
    EarClipper clipper;
    std::vector<int> rings;                 // the cleaned rings, one after another
    std::vector<std::size_t> holeStart, holeSize;
    std::vector<int> triangles, other;
    std::vector<int> outOf;                 // out index of each input index, or -1
    std::vector<std::pair<int, int>> table; // (input index, out index) by place
};

} // namespace

bool triangulationPolygon(const std::vector<Vector2>& points, HoleLists& holeLists,
                          std::vector<Vector2>& outPoints, std::vector<int>& outIndices)
{
    thread_local Scratch scratch;
    Scratch& sc = scratch;
    bool bad = false;
    const auto outerIt = holeLists.find(0);
    if (outerIt == holeLists.end())
        return false;
    std::vector<int>& rings = sc.rings;
    rings.clear();
    const std::size_t outerSize = cleanRing(points, outerIt->second, bad, rings);
    if (outerSize < 3)
        return false;
    const double outerArea = ringArea(points, rings.data(), outerSize);
    if (outerArea == 0)
        return false;
    const bool clockwise = outerArea < 0;
    if (clockwise)
        std::reverse(rings.begin(), rings.end());

    sc.holeStart.clear();
    sc.holeSize.clear();
    double holeArea = 0;
    for (const auto& [key, list] : holeLists) {
        if (key == 0)
            continue;
        const std::size_t begin = rings.size();
        const std::size_t size = cleanRing(points, list, bad, rings);
        const double area = size < 3 ? 0 : ringArea(points, rings.data() + begin, size);
        if (area == 0) {
            rings.resize(begin);
            continue;
        }
        if (area > 0)
            std::reverse(rings.begin() + static_cast<long>(begin), rings.end());
        holeArea += std::fabs(area);
        sc.holeStart.push_back(begin);
        sc.holeSize.push_back(size);
    }

    const std::size_t ringPoints = rings.size() + 2 * sc.holeSize.size();
    // How far the triangles are from covering the polygon: area missing or
    // covered twice (every triangle turns counter-clockwise).
    const double expected = std::fabs(outerArea) - holeArea;
    auto clip = [&](bool lowerHolesFirst, std::vector<int>& t) {
        EarClipper& clipper = sc.clipper;
        clipper.start(points, lowerHolesFirst);
        clipper.reserve(ringPoints);
        clipper.setOuter(rings.data(), outerSize);
        for (std::size_t h = 0; h < sc.holeStart.size(); ++h)
            clipper.addHole(rings.data() + sc.holeStart[h], sc.holeSize[h]);
        t.clear();
        t.reserve(3 * ringPoints);
        clipper.run(t);
        return std::fabs(clipper.coveredArea2() - expected);
    };

    // Holes that touch several others can trap one joining order; the other
    // order takes over when the first leaves area uncovered or covered twice.
    std::vector<int>* triangles = &sc.triangles;
    const double first = clip(true, *triangles);
    bool mayShare = sc.clipper.mayShareAPlace();
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(outerArea));
    if (!sc.holeSize.empty() && first > tolerance && clip(false, sc.other) < first) {
        triangles = &sc.other;
        mayShare = sc.clipper.mayShareAPlace();
    }

    // Each distinct input point becomes one out point, in order of first
    // use. Where two indices used may share a place, a position seen before
    // (through a hash table of the positions used) gives its out index to
    // every input index there; else each index is a point of its own.
    std::vector<int>& outOf = sc.outOf;
    outOf.assign(points.size(), -1);
    std::size_t slots = 16;
    if (mayShare) {
        while (slots < 2 * std::min(points.size(), triangles->size()))
            slots *= 2;
        sc.table.assign(slots, {-1, -1});
    }
    outIndices.reserve(outIndices.size() + triangles->size());
    outPoints.reserve(outPoints.size() + std::min(points.size(), triangles->size()));
    int next = static_cast<int>(outPoints.size());
    auto outIndexOf = [&](int idx) {
        const Vector2& v = points[static_cast<std::size_t>(idx)];
        // A point that is not a number equals nothing: it stands alone.
        if (!mayShare || std::isnan(v.x) || std::isnan(v.y)) {
            outPoints.push_back(v);
            return next++;
        }
        for (std::size_t slot = static_cast<std::size_t>(placeHash(v)) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            std::pair<int, int>& entry = sc.table[slot];
            if (entry.first < 0) {
                entry = {idx, next++};
                outPoints.push_back(v);
            } else if (points[static_cast<std::size_t>(entry.first)] != v) {
                continue;
            }
            return entry.second;
        }
    };
    const std::vector<int>& t = *triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        int tri[3] = {t[k], t[k + 1], t[k + 2]};
        if (clockwise)
            std::swap(tri[1], tri[2]);
        for (int idx : tri) {
            int& o = outOf[static_cast<std::size_t>(idx)];
            if (o < 0)
                o = outIndexOf(idx);
            outIndices.push_back(o);
        }
    }
    return !bad;
}

} // namespace Trivex
