#pragma once

#include "platform/trivex/Vector2.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Trivex {

/// Ear clipping of one polygon with holes, on linked rings of nodes.
///
/// The outer ring runs counter-clockwise and every hole clockwise; holes are
/// joined to the outer ring by bridges (zero-width cuts) before clipping.
/// Triangles are reported counter-clockwise as triples of input indices.
class EarClipper {
public:
    /// Starts a polygon on these points (kept by reference until the next
    /// start); the tables of the last polygon are reused. `lowerHolesFirst`
    /// orders holes with the same leftmost x from the bottom up (else from
    /// the top down).
    void start(const std::vector<Vector2>& points, bool lowerHolesFirst = true);

    /// Room for this many ring points, so the nodes are not moved as they come.
    void reserve(std::size_t points) { nodes_.reserve(points + points / 4 + 8); }
    /// Adds the outer boundary (input indices, open, at least three distinct
    /// points, counter-clockwise). Must come first.
    void setOuter(const int* ring, std::size_t count);
    /// Adds a hole (input indices, open, clockwise).
    void addHole(const int* ring, std::size_t count);
    /// Clips the polygon; appends counter-clockwise index triples.
    void run(std::vector<int>& triangles);
    /// Twice the area the triangles of the last run cover (each turns
    /// counter-clockwise), summed in their order.
    double coveredArea2() const { return covered_; }
    /// False when the triangles of the last run are known to use no two
    /// input indices that share one place.
    bool mayShareAPlace() const { return mayShare_; }

private:
    struct Node {
        double x, y;
        int idx;
        int prev, next;
        int chunk;           // run of the ring it belongs to, while holes are joined (-1: none)
        bool removed;
        bool indexed;        // in the grid (or among the late additions)
    };

    struct Box {
        double x0, y0, x1, y1;
        int count;
    };

    int makeRing(const int* ring, std::size_t count);
    Box ringBounds(int start) const;
    int insertAfter(int at, int idx, double x, double y);
    int cloneNode(int of);
    void unlink(int i);
    void eliminateHole(int hole);
    // What one walk round the ring finds for joining a hole: the ray from
    // the hole's leftmost point to the left, the nearest edge it enters
    // (its end `m`), and the ring nodes that may hide `m` from the hole.
    struct Ray {
        double hx, hy;       // the hole's leftmost point
        double qx;           // where the ray meets the nearest edge
        int m = -1;
        bool exact = false;  // the ray starts on the ring
    };
    // While holes are joined, the ring is cut into runs of consecutive
    // nodes, each with a box round its nodes and the node after it: a walk
    // passes over a run whose box lies away from what it looks for.
    struct Chunk {
        int first, last;
        int next;            // the run after it
        double x0, y0, x1, y1;
    };
    std::vector<Chunk> chunks_;
    void makeChunks();
    // Makes nodes first .. last run c (a new one when c is the count),
    // followed by run `next`, its box round them and the node after.
    void setChunk(int c, int first, int last, int next);
    void growChunk(Chunk& c, double x, double y);
    void walkRing(int hole, const Box& holeBox, Ray& ray);
    int findTouchingBridge(int hole, const std::vector<int>& near, int& holeNode) const;
    int findRayBridge(const Ray& ray) const;
    void bridge(int ringNode, int holeNode);
    bool locallyInside(int a, double px, double py) const;
    // `area`: orient(a, b, c).
    bool isEar(int a, int b, int c, double area);
    bool blocks(int p, int a, int b, int c) const;
    bool samePoint(int a, int b) const;
    int tidy(const int* items, std::size_t count);
    void buildIndex(const std::vector<int>& ring);
    int columnOf(double x) const;
    int rowOf(double y) const;
    // Where holes were joined at places they share with the ring, several
    // nodes sit on one place; their edges are paired anew so that each
    // arriving edge leaves by the next edge clockwise, and the ring falls
    // into the pieces (of the polygon, or without area) they bound.
    void repairTouchingPlaces(const std::vector<int>& ring);
    // Returns twice the ring's area (positive: counter-clockwise).
    double ringNodes(int start, std::vector<int>& ring) const;
    // `listed`: ring_ already lists the ring from `start`.
    void clipRing(int start, std::vector<int>& triangles, bool listed);
    void emit(int a, int b, int c, double area, std::vector<int>& triangles);
    double orient(int a, int b, int c) const;

    const std::vector<Vector2>* points_ = nullptr;
    bool lowerHolesFirst_ = true;
    std::vector<Node> nodes_;
    int outer_ = -1;
    std::size_t outerCount_ = 0;
    std::vector<int> holes_;
    double covered_ = 0;
    bool touching_ = false;   // a hole was joined where it touches the ring
    bool mayShare_ = true;
    std::vector<int> near_;   // ring nodes near the hole being joined
    std::vector<std::pair<std::pair<double, double>, int>> order_;   // holes, left to right
    std::vector<int> ring_, work_, starts_;
    std::vector<char> seen_;

    // Uniform grid over the nodes of a large ring, for the ear test: the
    // nodes of cell c are cellNodes_[cellStart_[c] .. cellStart_[c + 1]).
    // Only nodes that can block an ear are in it: corners that are reflex
    // or flat, and nodes sharing their place with another. A convex corner
    // is rechecked when its neighbours change; one that turned reflex joins
    // `lateNodes_`.
    bool indexed_ = false;
    std::vector<int> cellStart_;
    std::vector<int> cellNodes_;
    struct Place {
        double x, y;
    };
    std::vector<Place> cellPlaces_;   // the places of cellNodes_
    std::vector<int> placeTable_;
    std::vector<int> live_, cellOf_;
    std::vector<int> lateNodes_;
    int gridW_ = 0, gridH_ = 0;
    double minX_ = 0, minY_ = 0, cellScale_ = 0;
    void recheck(int i);
};

} // namespace Trivex
