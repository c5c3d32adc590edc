// Holes joined to the outer ring: a bridge from each hole to a node of the
// ring it can see, found by one walk round the ring kept in boxed runs.
#include "platform/trivex/EarClipper.h"
#include "platform/trivex/EarGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Trivex {

using ear_geometry::cross;
using ear_geometry::inTriangle;

int EarClipper::insertAfter(int at, int idx, double x, double y)
{
    const int i = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{x, y, idx, i, i, -1, false, false});
    if (at >= 0) {
        const int nx = nodes_[at].next;
        nodes_[i].prev = at;
        nodes_[i].next = nx;
        nodes_[nx].prev = i;
        nodes_[at].next = i;
        // Within its run (on the edge from `at`, so within its box).
        const int c = nodes_[at].chunk;
        nodes_[i].chunk = c;
        if (c >= 0 && chunks_[static_cast<std::size_t>(c)].last == at)
            chunks_[static_cast<std::size_t>(c)].last = i;
    }
    return i;
}

int EarClipper::cloneNode(int of)
{
    const int i = static_cast<int>(nodes_.size());
    Node n = nodes_[of];
    n.prev = n.next = i;
    n.indexed = false;
    nodes_.push_back(n);
    return i;
}

bool EarClipper::locallyInside(int a, double px, double py) const
{
    const Node& n = nodes_[a];
    const Node& pv = nodes_[n.prev];
    const Node& nx = nodes_[n.next];
    const double leftOfNext = cross(n.x, n.y, nx.x, nx.y, px, py);
    const double leftOfPrev = cross(n.x, n.y, pv.x, pv.y, px, py);
    if (cross(pv.x, pv.y, n.x, n.y, nx.x, nx.y) >= 0)
        return leftOfNext > 0 && leftOfPrev < 0; // convex corner: inside the wedge
    return leftOfNext > 0 || leftOfPrev < 0;     // reflex corner: outside the convex wedge
}

EarClipper::Box EarClipper::ringBounds(int start) const
{
    Box b{nodes_[start].x, nodes_[start].y, nodes_[start].x, nodes_[start].y, 0};
    int p = start;
    do {
        b.x0 = std::min(b.x0, nodes_[p].x);
        b.x1 = std::max(b.x1, nodes_[p].x);
        b.y0 = std::min(b.y0, nodes_[p].y);
        b.y1 = std::max(b.y1, nodes_[p].y);
        ++b.count;
        p = nodes_[p].next;
    } while (p != start);
    return b;
}

void EarClipper::walkRing(int hole, const Box& b, Ray& ray)
{
    // A point strictly inside segment (p, q), exactly on its line.
    auto onSegment = [this](int p, int q, double x, double y) {
        const Node& a = nodes_[p];
        const Node& c = nodes_[q];
        if (cross(a.x, a.y, c.x, c.y, x, y) != 0)
            return false;
        if ((x == a.x && y == a.y) || (x == c.x && y == c.y))
            return false;
        return x >= std::min(a.x, c.x) && x <= std::max(a.x, c.x) && y >= std::min(a.y, c.y)
            && y <= std::max(a.y, c.y);
    };

    // One walk round the ring: an edge near the hole that carries a hole
    // point gets that point; a ring point on a hole edge goes into the hole.
    // Ring points within the hole's box are collected for the bridge. Where
    // nothing touches, the ring stays as it was and the ray's findings hold.
    const double hx = ray.hx, hy = ray.hy;
    double qx = -std::numeric_limits<double>::infinity();
    bool exact = false;
    // The nearest edge that runs downwards (interior on its right) is the
    // one the ray enters.
    auto crossRay = [&](int p, int q) {
        const double px = nodes_[p].x, py = nodes_[p].y;
        const double cx = nodes_[q].x, cy = nodes_[q].y;
        if ((hy <= py) & (hy >= cy) & (cy != py)) {
            const double x = px + (hy - py) * (cx - px) / (cy - py);
            if (x <= hx && x > qx) {
                qx = x;
                ray.m = px < cx ? q : p;
                exact = x == hx;
            }
        }
    };
    near_.clear();
    const int first = nodes_[outer_].chunk;
    int chunk = first;
    for (;;) {
        const Chunk& ch = chunks_[static_cast<std::size_t>(chunk)];
        // A run is walked when it meets the hole's box, or (while the ray
        // is open) the ray's line where a nearer crossing may lie. A
        // crossing is computed within a few units in the last place of the
        // run's extent, so only a run wholly right of the hole point, or
        // left of the nearest crossing so far, by far more than that is
        // passed over. (Not merely left of the hole point: where an edge's
        // ends lie far apart, the point found on it may round to the left
        // of both.)
        const bool nearHole = ch.x1 >= b.x0 && ch.x0 <= b.x1 && ch.y1 >= b.y0 && ch.y0 <= b.y1;
        const double slack = 1e-12 * (std::fabs(ch.x0) + std::fabs(ch.x1) + (ch.x1 - ch.x0));
        const bool onRay = !exact && ch.y0 <= hy && ch.y1 >= hy && ch.x0 <= hx + slack && ch.x1 + slack >= qx;
        if (nearHole) {
            int p = ch.first;
            for (;;) {
                const double px = nodes_[p].x, py = nodes_[p].y;
                int q = nodes_[p].next;
                // Most edges lie wholly outside the hole's box (a node in
                // the box is on an edge that meets it).
                const double qx0 = nodes_[q].x, qy0 = nodes_[q].y;
                const bool edgeMeets = ((px < qx0 ? qx0 : px) >= b.x0) & ((qx0 < px ? qx0 : px) <= b.x1)
                    & ((py < qy0 ? qy0 : py) >= b.y0) & ((qy0 < py ? qy0 : py) <= b.y1);
                if (edgeMeets) {
                    if (px >= b.x0 && px <= b.x1 && py >= b.y0 && py <= b.y1) {
                        near_.push_back(p);
                        int hn = hole;
                        do {
                            const int hq = nodes_[hn].next;
                            if (onSegment(hn, hq, px, py)) {
                                insertAfter(hn, nodes_[p].idx, px, py);
                                break;
                            }
                            hn = hq;
                        } while (hn != hole);
                    }
                    int hn = hole;
                    do {
                        if (onSegment(p, q, nodes_[hn].x, nodes_[hn].y)) {
                            insertAfter(p, nodes_[hn].idx, nodes_[hn].x, nodes_[hn].y);
                            q = nodes_[p].next;
                            break;
                        }
                        hn = nodes_[hn].next;
                    } while (hn != hole);
                }
                if (!exact)
                    crossRay(p, q);
                if (p == chunks_[static_cast<std::size_t>(chunk)].last)
                    break;
                p = q;
            }
        } else if (onRay) {
            for (int p = ch.first;; p = nodes_[p].next) {
                if (!exact)
                    crossRay(p, nodes_[p].next);
                if (p == ch.last)
                    break;
            }
        }
        chunk = chunks_[static_cast<std::size_t>(chunk)].next;
        if (chunk == first)
            break;
    }
    ray.qx = qx;
    ray.exact = exact;
}

int EarClipper::findTouchingBridge(int hole, const std::vector<int>& near, int& holeNode) const
{
    int fallback = -1;
    int fallbackHole = -1;
    for (int p : near) {
        const Node& r = nodes_[p];
        int hn = hole;
        do {
            const Node& s = nodes_[hn];
            if (s.x == r.x && s.y == r.y) {
                const Node& sp = nodes_[s.prev];
                const Node& sn = nodes_[s.next];
                if (locallyInside(p, sn.x, sn.y) || locallyInside(p, sp.x, sp.y)
                    || locallyInside(p, 0.5 * (sp.x + sn.x), 0.5 * (sp.y + sn.y))) {
                    holeNode = hn;
                    return p;
                }
                if (fallback < 0) {
                    fallback = p;
                    fallbackHole = hn;
                }
            }
            hn = nodes_[hn].next;
        } while (hn != hole);
    }
    holeNode = fallbackHole;
    return fallback;
}

int EarClipper::findRayBridge(const Ray& ray) const
{
    const int m = ray.m;
    if (m < 0 || ray.exact)
        return m;
    const double hx = ray.hx, hy = ray.hy, qx = ray.qx;

    // Points inside the triangle (hole point, ray hit, m) would hide m; the
    // one closest in angle to the ray is visible. When m lies straight above
    // or below the hole point, points on that vertical side hide it too: the
    // nearest of them is visible. They are taken in ring order from m on.
    const double mx = nodes_[m].x, my = nodes_[m].y;
    double tanMin = std::numeric_limits<double>::infinity();
    int best = m;
    int onSide = -1;
    auto consider = [&](int p) {
        const Node& n = nodes_[p];
        if (hx == n.x) {
            if (mx == hx && p != m && std::min(hy, my) < n.y && n.y < std::max(hy, my)
                && locallyInside(p, hx, hy)
                && (onSide < 0 || std::fabs(n.y - hy) < std::fabs(nodes_[onSide].y - hy)))
                onSide = p;
        } else if (hx > n.x && n.x >= mx) {
            const bool inside = hy < my
                ? inTriangle(qx, hy, hx, hy, mx, my, n.x, n.y)
                : inTriangle(hx, hy, qx, hy, mx, my, n.x, n.y);
            if (inside) {
                const double t = std::fabs(hy - n.y) / (hx - n.x);
                if (locallyInside(p, hx, hy)
                    && (t < tanMin || (t == tanMin && n.x > nodes_[best].x))) {
                    best = p;
                    tanMin = t;
                }
            }
        }
    };
    // Runs away from the triangle's box (and the vertical side) are passed over.
    const double bx0 = mx, bx1 = hx, by0 = std::min(hy, my), by1 = std::max(hy, my);
    auto meets = [&](const Chunk& ch) { return ch.x1 >= bx0 && ch.x0 <= bx1 && ch.y1 >= by0 && ch.y0 <= by1; };
    const int startChunk = nodes_[m].chunk;
    if (meets(chunks_[static_cast<std::size_t>(startChunk)]))
        for (int p = m;; p = nodes_[p].next) {
            consider(p);
            if (p == chunks_[static_cast<std::size_t>(startChunk)].last)
                break;
        }
    int chunk = chunks_[static_cast<std::size_t>(startChunk)].next;
    for (;;) {
        const Chunk& ch = chunks_[static_cast<std::size_t>(chunk)];
        if (chunk == startChunk) {
            if (meets(ch))
                for (int p = ch.first; p != m; p = nodes_[p].next)
                    consider(p);
            break;
        }
        if (meets(ch))
            for (int p = ch.first;; p = nodes_[p].next) {
                consider(p);
                if (p == ch.last)
                    break;
            }
        chunk = ch.next;
    }
    if (best == m && onSide >= 0)
        return onSide;
    return best;
}

void EarClipper::bridge(int ringNode, int holeNode)
{
    const int a2 = cloneNode(ringNode);
    const int b2 = cloneNode(holeNode);
    const int an = nodes_[ringNode].next;
    const int bp = nodes_[holeNode].prev;

    nodes_[ringNode].next = holeNode;
    nodes_[holeNode].prev = ringNode;
    nodes_[a2].next = an;
    nodes_[an].prev = a2;
    nodes_[b2].next = a2;
    nodes_[a2].prev = b2;
    nodes_[bp].next = b2;
    nodes_[b2].prev = bp;

    // The run of the ring node is cut there: the hole with the bridge back
    // (up to a2) becomes a run of its own, the rest of the run another.
    const int c = nodes_[ringNode].chunk;
    if (c >= 0) {
        const int oldLast = chunks_[static_cast<std::size_t>(c)].last;
        const int after = chunks_[static_cast<std::size_t>(c)].next;
        const int holeChunk = static_cast<int>(chunks_.size());
        setChunk(c, chunks_[static_cast<std::size_t>(c)].first, ringNode, holeChunk);
        if (oldLast != ringNode) {
            setChunk(holeChunk, holeNode, a2, holeChunk + 1);
            setChunk(holeChunk + 1, an, oldLast, after);
        } else {
            setChunk(holeChunk, holeNode, a2, after);
        }
    }
}

void EarClipper::setChunk(int c, int first, int last, int next)
{
    if (c == static_cast<int>(chunks_.size()))
        chunks_.push_back(Chunk{});
    Chunk& ch = chunks_[static_cast<std::size_t>(c)];
    ch = Chunk{first, last, next, nodes_[first].x, nodes_[first].y, nodes_[first].x, nodes_[first].y};
    // A place that is not a number makes the box the whole plane.
    bool nan = false;
    for (int p = first;; p = nodes_[p].next) {
        Node& n = nodes_[p];
        n.chunk = c;
        growChunk(ch, n.x, n.y);
        nan |= std::isnan(n.x) || std::isnan(n.y);
        if (p == last)
            break;
    }
    const Node& after = nodes_[nodes_[last].next];
    growChunk(ch, after.x, after.y);
    nan |= std::isnan(after.x) || std::isnan(after.y);
    if (nan) {
        ch.x0 = ch.y0 = -std::numeric_limits<double>::infinity();
        ch.x1 = ch.y1 = std::numeric_limits<double>::infinity();
    }
}

void EarClipper::growChunk(Chunk& c, double x, double y)
{
    c.x0 = std::min(c.x0, x);
    c.x1 = std::max(c.x1, x);
    c.y0 = std::min(c.y0, y);
    c.y1 = std::max(c.y1, y);
}

void EarClipper::makeChunks()
{
    // Runs of 8 nodes, 16 on long rings.
    const int run = outerCount_ > 64 ? 16 : 8;
    chunks_.clear();
    int p = outer_;
    do {
        const int first = p;
        int last = p;
        for (int k = 1; k < run && nodes_[last].next != outer_; ++k)
            last = nodes_[last].next;
        p = nodes_[last].next;
        const int c = static_cast<int>(chunks_.size());
        setChunk(c, first, last, p == outer_ ? 0 : c + 1);
    } while (p != outer_);
}

TRIVEX_INLINE_CALLS void EarClipper::eliminateHole(int hole)
{
    // The hole's leftmost point (lowest on a tie) starts the bridge, unless
    // the hole touches the ring.
    Box box{nodes_[hole].x, nodes_[hole].y, nodes_[hole].x, nodes_[hole].y, 0};
    int holeNode = hole;
    int h = hole;
    do {
        const Node& n = nodes_[h];
        box.x0 = std::min(box.x0, n.x);
        box.x1 = std::max(box.x1, n.x);
        box.y0 = std::min(box.y0, n.y);
        box.y1 = std::max(box.y1, n.y);
        ++box.count;
        if (n.x < nodes_[holeNode].x || (n.x == nodes_[holeNode].x && n.y < nodes_[holeNode].y))
            holeNode = h;
        h = n.next;
    } while (h != hole);
    Ray ray;
    ray.hx = nodes_[holeNode].x;
    ray.hy = nodes_[holeNode].y;
    walkRing(hole, box, ray);
    int touchNode = -1;
    int ringNode = findTouchingBridge(hole, near_, touchNode);
    if (ringNode >= 0) {
        touching_ = true;
        holeNode = touchNode;
    } else {
        ringNode = findRayBridge(ray);
    }
    if (ringNode >= 0)
        bridge(ringNode, holeNode);
    // A hole that meets no edge lies outside the outer boundary: it is dropped.
}

} // namespace Trivex
