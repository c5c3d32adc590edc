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

namespace {

// Rings up to this many nodes test ears against every node; larger ones
// use the grid.
constexpr int kIndexThreshold = 48;

} // namespace

void EarClipper::start(const std::vector<Vector2>& points, bool lowerHolesFirst)
{
    points_ = &points;
    lowerHolesFirst_ = lowerHolesFirst;
    nodes_.clear();
    outer_ = -1;
    holes_.clear();
    touching_ = false;
    mayShare_ = true;
    indexed_ = false;
    lateNodes_.clear();
    covered_ = 0;
}

double EarClipper::orient(int a, int b, int c) const
{
    const Node& p = nodes_[a];
    const Node& q = nodes_[b];
    const Node& r = nodes_[c];
    return cross(p.x, p.y, q.x, q.y, r.x, r.y);
}

void EarClipper::unlink(int i)
{
    Node& n = nodes_[i];
    nodes_[n.prev].next = n.next;
    nodes_[n.next].prev = n.prev;
    n.removed = true;
    if (indexed_) {
        recheck(n.prev);
        recheck(n.next);
    }
}

void EarClipper::recheck(int i)
{
    Node& n = nodes_[i];
    if (!n.indexed && !n.removed && orient(n.prev, i, n.next) <= 0) {
        n.indexed = true;
        lateNodes_.push_back(i);
    }
}

int EarClipper::makeRing(const int* ring, std::size_t count)
{
    const int first = static_cast<int>(nodes_.size());
    const int last = first + static_cast<int>(count) - 1;
    const std::vector<Vector2>& pts = *points_;
    nodes_.resize(nodes_.size() + count);
    Node* out = nodes_.data() + first;
    for (std::size_t k = 0; k < count; ++k) {
        const int i = first + static_cast<int>(k);
        const Vector2& v = pts[static_cast<std::size_t>(ring[k])];
        out[k] = Node{v.x, v.y, ring[k], i - 1, i + 1, -1, false, false};
    }
    out[0].prev = last;
    out[count - 1].next = first;
    return first;
}

void EarClipper::setOuter(const int* ring, std::size_t count)
{
    outer_ = makeRing(ring, count);
    outerCount_ = count;
}

void EarClipper::addHole(const int* ring, std::size_t count)
{
    holes_.push_back(makeRing(ring, count));
}

bool EarClipper::blocks(int p, int a, int b, int c) const
{
    const Node& n = nodes_[p];
    const Node& na = nodes_[a];
    const Node& nb = nodes_[b];
    const Node& nc = nodes_[c];
    // Most nodes lie outside the ear; the border counts as inside here.
    if (!inTriangle(na.x, na.y, nb.x, nb.y, nc.x, nc.y, n.x, n.y))
        return false;
    // A node on a corner of the ear (where rings touch) blocks it when one
    // of its edges leaves that corner into the ear.
    auto entersAt = [&](const Node& v, const Node& u, const Node& w) {
        const Node& pv = nodes_[n.prev];
        const Node& nx = nodes_[n.next];
        return (cross(v.x, v.y, u.x, u.y, pv.x, pv.y) > 0 && cross(v.x, v.y, w.x, w.y, pv.x, pv.y) < 0)
            || (cross(v.x, v.y, u.x, u.y, nx.x, nx.y) > 0 && cross(v.x, v.y, w.x, w.y, nx.x, nx.y) < 0);
    };
    if (n.x == na.x && n.y == na.y)
        return entersAt(na, nb, nc);
    if (n.x == nb.x && n.y == nb.y)
        return entersAt(nb, nc, na);
    if (n.x == nc.x && n.y == nc.y)
        return entersAt(nc, na, nb);
    // Only a reflex or flat corner can block an ear.
    return orient(n.prev, p, n.next) <= 0;
}

bool EarClipper::isEar(int a, int b, int c, double area)
{
    if (area <= 0)
        return false;
    const Node& na = nodes_[a];
    const Node& nb = nodes_[b];
    const Node& nc = nodes_[c];
    const double x0 = std::min({na.x, nb.x, nc.x}), x1 = std::max({na.x, nb.x, nc.x});
    const double y0 = std::min({na.y, nb.y, nc.y}), y1 = std::max({na.y, nb.y, nc.y});
    // A node outside the ear's box (border included) is outside the ear:
    // most nodes are passed over without the full test.
    auto inBox = [&](int p) {
        const Node& n = nodes_[p];
        return n.x >= x0 && n.x <= x1 && n.y >= y0 && n.y <= y1;
    };
    if (!indexed_) {
        for (int p = nodes_[c].next; p != a; p = nodes_[p].next)
            if (inBox(p) && blocks(p, a, b, c))
                return false;
        return true;
    }
    const int cx0 = columnOf(x0), cx1 = columnOf(x1);
    const int cy0 = rowOf(y0), cy1 = rowOf(y1);
    // The cells of one row lie together in the list; their places are kept
    // beside it, so nodes outside the box are passed over there.
    const Place* places = cellPlaces_.data();
    for (int gy = cy0; gy <= cy1; ++gy) {
        const size_t row = static_cast<size_t>(gy) * gridW_;
        const int end = cellStart_[row + static_cast<size_t>(cx1) + 1];
        for (int k = cellStart_[row + static_cast<size_t>(cx0)]; k < end; ++k) {
            const Place& pl = places[k];
            if (pl.x >= x0 && pl.x <= x1 && pl.y >= y0 && pl.y <= y1) {
                const int p = cellNodes_[static_cast<size_t>(k)];
                if (p != a && p != b && p != c && !nodes_[p].removed && blocks(p, a, b, c))
                    return false;
            }
        }
    }
    for (int q : lateNodes_)
        if (q != a && q != b && q != c && !nodes_[q].removed && inBox(q) && blocks(q, a, b, c))
            return false;
    return true;
}

bool EarClipper::samePoint(int a, int b) const
{
    return nodes_[a].x == nodes_[b].x && nodes_[a].y == nodes_[b].y;
}

int EarClipper::tidy(const int* items, std::size_t count)
{
    // Zero-length edges and spikes (a corner whose neighbours coincide) have
    // no area; left in the ring they let an ear reach across a hole. The
    // items are taken from the last; a node whose neighbours changed is
    // looked at again before the next item.
    int live = -1;
    std::vector<int>& work = work_;
    for (std::size_t i = count; i-- > 0;) {
        // Mostly nothing is to be done: looked at without the stack.
        const int first = items[i];
        if (nodes_[first].removed)
            continue;
        live = first;
        const int fn = nodes_[first].next;
        const int fp = nodes_[first].prev;
        if (fn == first || fn == fp || (!samePoint(first, fn) && !samePoint(fp, fn)))
            continue;
        work.push_back(first);
        while (!work.empty()) {
            const int p = work.back();
            work.pop_back();
            if (nodes_[p].removed)
                continue;
            live = p;
            const int nx = nodes_[p].next;
            const int pv = nodes_[p].prev;
            if (nx == p || nx == pv)
                continue;
            if (samePoint(p, nx)) {
                unlink(nx);
                work.push_back(p);
            } else if (samePoint(pv, nx)) {
                unlink(p);
                work.push_back(pv);
                work.push_back(nx);
            }
        }
    }
    return live;
}

// Column of x and row of y in the grid; a place that is not a number goes
// to the first.
int EarClipper::columnOf(double x) const
{
    const double f = (x - minX_) * cellScale_;
    return f > 0 ? static_cast<int>(std::min(f, static_cast<double>(gridW_ - 1))) : 0;
}

int EarClipper::rowOf(double y) const
{
    const double f = (y - minY_) * cellScale_;
    return f > 0 ? static_cast<int>(std::min(f, static_cast<double>(gridH_ - 1))) : 0;
}

void EarClipper::buildIndex(const std::vector<int>& ring)
{
    indexed_ = false;
    lateNodes_.clear();
    // The live nodes, with their box.
    live_.clear();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int p : ring) {
        const Node& n = nodes_[p];
        if (n.removed)
            continue;
        if (live_.empty()) {
            x0 = x1 = n.x;
            y0 = y1 = n.y;
        }
        x0 = std::min(x0, n.x);
        x1 = std::max(x1, n.x);
        y0 = std::min(y0, n.y);
        y1 = std::max(y1, n.y);
        live_.push_back(p);
    }
    const std::size_t count = live_.size();
    if (count <= static_cast<std::size_t>(kIndexThreshold))
        return;
    // Only a ring clipped whole has all its places in the table below.
    mayShare_ = touching_;

    // Nodes sharing their place are found through a hash table of places.
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    placeTable_.assign(slots, -1);
    auto bitsOf = [](double v) {
        v += 0.0;
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int p : live_) {
        Node& n = nodes_[p];
        n.indexed = orient(n.prev, p, n.next) <= 0;
        std::uint64_t h = bitsOf(n.x) ^ (bitsOf(n.y) * 0x9E3779B97F4A7C15ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        for (std::size_t slot = static_cast<std::size_t>(h) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const int other = placeTable_[slot];
            if (other < 0) {
                placeTable_[slot] = p;
                break;
            }
            if (nodes_[other].x == n.x && nodes_[other].y == n.y) {
                mayShare_ |= nodes_[other].idx != n.idx;
                n.indexed = true;
                nodes_[other].indexed = true;
                break;
            }
        }
    }

    const double w = std::max(x1 - x0, 1e-12);
    const double h = std::max(y1 - y0, 1e-12);
    // About four cells a node: an ear's box then holds few nodes it need not.
    double cellSize = std::sqrt(w * h / static_cast<double>(count)) * 0.5;
    if (!(cellSize > 0))
        cellSize = std::max(w, h);
    gridW_ = std::clamp(static_cast<int>(w / cellSize) + 1, 1, 4096);
    gridH_ = std::clamp(static_cast<int>(h / cellSize) + 1, 1, 4096);
    minX_ = x0;
    minY_ = y0;
    cellScale_ = 1.0 / cellSize;
    // The nodes of each cell lie together in one list (counted, then
    // placed); a node clipped later stays in it and is passed over.
    const size_t cells = static_cast<size_t>(gridW_) * gridH_;
    cellStart_.assign(cells + 2, 0);
    std::size_t indexed = 0;
    cellOf_.clear();
    for (int& p : live_) {
        const Node& n = nodes_[p];
        if (n.indexed) {
            const int cell = rowOf(n.y) * gridW_ + columnOf(n.x);
            ++cellStart_[static_cast<size_t>(cell) + 2];
            live_[indexed++] = p;
            cellOf_.push_back(cell);
        }
    }
    for (size_t c = 2; c < cells + 2; ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellNodes_.resize(indexed);
    cellPlaces_.resize(indexed);
    for (std::size_t k = 0; k < indexed; ++k) {
        const int at = cellStart_[static_cast<size_t>(cellOf_[k]) + 1]++;
        const Node& n = nodes_[live_[k]];
        cellNodes_[static_cast<size_t>(at)] = live_[k];
        cellPlaces_[static_cast<size_t>(at)] = Place{n.x, n.y};
    }
    indexed_ = true;
}

void EarClipper::run(std::vector<int>& triangles)
{
    if (outer_ < 0)
        return;

    // Holes are joined from left to right, so every bridge finds the ring
    // that already holds the holes to its left.
    // (A stable insertion sort: holes are few.)
    order_.clear();
    if (!holes_.empty())
        makeChunks();
    for (int hole : holes_) {
        const Box b = ringBounds(hole);
        order_.push_back({{b.x0, lowerHolesFirst_ ? b.y0 : -b.y1}, hole});
        for (std::size_t k = order_.size() - 1; k > 0 && order_[k].first < order_[k - 1].first; --k)
            std::swap(order_[k], order_[k - 1]);
    }
    for (const auto& o : order_)
        eliminateHole(o.second);

    // Every piece of the ring that has area is clipped on its own; without
    // touching places the ring is one piece.
    const double a = ringNodes(outer_, ring_);
    if (!touching_) {
        if (a > 0)   // counter-clockwise
            clipRing(outer_, triangles, true);
        return;
    }
    seen_.assign(nodes_.size(), 0);
    repairTouchingPlaces(ring_);
    starts_.clear();
    for (int start : ring_) {
        if (seen_[static_cast<std::size_t>(start)])
            continue;
        const double pieceArea = ringNodes(start, work_);
        for (int q : work_)
            seen_[static_cast<std::size_t>(q)] = 1;
        if (pieceArea > 0)
            starts_.push_back(start);
    }
    for (int start : starts_)
        clipRing(start, triangles, false);
}

double EarClipper::ringNodes(int start, std::vector<int>& ring) const
{
    ring.clear();
    double area = 0;
    int p = start;
    do {
        ring.push_back(p);
        const int n = nodes_[p].next;
        area += (nodes_[p].x - nodes_[n].x) * (nodes_[p].y + nodes_[n].y);
        p = n;
    } while (p != start);
    return area;
}

void EarClipper::repairTouchingPlaces(const std::vector<int>& ring)
{
    // A place that is not a number is shared with nothing (and would not sort).
    std::vector<int> byPlace;
    byPlace.reserve(ring.size());
    for (int p : ring)
        if (!std::isnan(nodes_[p].x) && !std::isnan(nodes_[p].y))
            byPlace.push_back(p);
    std::sort(byPlace.begin(), byPlace.end(), [this](int a, int b) {
        return nodes_[a].x < nodes_[b].x || (nodes_[a].x == nodes_[b].x && nodes_[a].y < nodes_[b].y);
    });
    std::vector<int> group, outOf, takenBy;
    std::vector<double> inAngle, outAngle;
    for (size_t i = 0; i < byPlace.size();) {
        size_t j = i + 1;
        while (j < byPlace.size() && samePoint(byPlace[i], byPlace[j]))
            ++j;
        if (j - i < 2) {
            i = j;
            continue;
        }
        group.assign(byPlace.begin() + static_cast<long>(i), byPlace.begin() + static_cast<long>(j));
        i = j;
        const size_t k = group.size();
        const Node& v = nodes_[group[0]];
        inAngle.resize(k);
        outAngle.resize(k);
        bool degenerate = false;
        for (size_t g = 0; g < k; ++g) {
            const Node& from = nodes_[nodes_[group[g]].prev];
            const Node& to = nodes_[nodes_[group[g]].next];
            if ((from.x == v.x && from.y == v.y) || (to.x == v.x && to.y == v.y))
                degenerate = true;   // a zero-length edge: left to tidy
            inAngle[g] = std::atan2(from.y - v.y, from.x - v.x);   // back along the arriving edge
            outAngle[g] = std::atan2(to.y - v.y, to.x - v.x);
        }
        if (degenerate)
            continue;
        // Each arriving edge leaves by the first edge clockwise from its
        // reverse, that reverse included (a spike along a shared edge).
        outOf.assign(k, -1);
        takenBy.assign(k, -1);
        bool oneToOne = true;
        for (size_t g = 0; g < k && oneToOne; ++g) {
            int best = -1;
            double bestTurn = 0;
            for (size_t h = 0; h < k; ++h) {
                double turn = inAngle[g] - outAngle[h];   // clockwise from the reverse
                if (turn < 0)
                    turn += 2 * M_PI;
                if (best < 0 || turn < bestTurn) {
                    best = static_cast<int>(h);
                    bestTurn = turn;
                }
            }
            if (takenBy[static_cast<size_t>(best)] >= 0)
                oneToOne = false;
            else {
                takenBy[static_cast<size_t>(best)] = static_cast<int>(g);
                outOf[g] = best;
            }
        }
        if (!oneToOne)
            continue;   // edges that cross here: left as joined
        std::vector<int> leaving(k);
        for (size_t h = 0; h < k; ++h)
            leaving[h] = nodes_[group[h]].next;
        for (size_t g = 0; g < k; ++g) {
            const int node = group[g];
            const int to = leaving[static_cast<size_t>(outOf[g])];
            nodes_[node].next = to;
            nodes_[to].prev = node;
        }
    }
}

void EarClipper::emit(int a, int b, int c, double area, std::vector<int>& triangles)
{
    triangles.push_back(nodes_[a].idx);
    triangles.push_back(nodes_[b].idx);
    triangles.push_back(nodes_[c].idx);
    covered_ += area;
}

TRIVEX_INLINE_CALLS void EarClipper::clipRing(int start, std::vector<int>& triangles, bool listed)
{
    outer_ = start;
    indexed_ = false;
    if (!listed)
        ringNodes(outer_, ring_);
    work_.clear();
    int ear = tidy(ring_.data(), ring_.size());
    if (ear < 0)
        return;
    buildIndex(ring_);

    // Pass 0 clips true ears; when a whole round finds none, pass 1 drops
    // flat corners, pass 2 clips any convex corner and pass 3 any corner, so
    // the loop always ends, even on self-touching input.
    int stop = ear;
    int pass = 0;
    for (;;) {
        const int a = nodes_[ear].prev;
        const int c = nodes_[ear].next;
        if (a == c || a == ear)
            break;
        if (nodes_[c].next == a) {
            const double last = orient(a, ear, c);
            if (last > 0)
                emit(a, ear, c, last, triangles);
            break;
        }
        const double area = orient(a, ear, c);
        bool clip = false;
        bool emitIt = false;
        switch (pass) {
        case 0: clip = emitIt = isEar(a, ear, c, area); break;
        case 1: clip = area == 0; break;
        case 2: clip = emitIt = area > 0; break;
        default: clip = true; emitIt = area > 0; break;
        }
        if (clip) {
            if (emitIt)
                emit(a, ear, c, area, triangles);
            unlink(ear);
            // Mostly nothing is left to tidy (a then stays the last live node).
            const int cn = nodes_[c].next;
            int live = a;
            if (samePoint(c, cn) || samePoint(a, cn) || samePoint(a, c) || samePoint(nodes_[a].prev, c)) {
                const int pair[2] = {a, c};
                live = tidy(pair, 2);
            }
            if (live < 0)
                break;
            // The corner after the ear has a new neighbour and is most
            // likely an ear now: it is tried first.
            ear = nodes_[c].removed ? nodes_[live].next : c;
            stop = ear;
            pass = 0;
            continue;
        }
        ear = c;
        if (ear == stop) {
            ++pass;
            stop = ear;
        }
    }
}

} // namespace Trivex
