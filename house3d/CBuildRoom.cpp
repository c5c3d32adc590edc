/*
 * Turns wall segments into room polygons through the fixed sequence in build. Wall endpoints are
 * merged into a sorted vertex table and an undirected graph. A breadth-first spanning tree per
 * connected part collects the non-tree edges (chords), which are removed, and each chord's cycle
 * is traced back through the tree. All loops get one winding, are nested into a containment tree
 * per part, reshaped so children sharing edges with their parent become its siblings, and merged
 * into one tree. Each node then becomes a CRoom with its children as holes. vertices_ holds search
 * state shared by findChords and traceLoops, so resetVertices must run before each search.
 */
#include "house3d/CBuildRoom.h"

#include "house3d/CRoom.h"
#include "house3d/HouseMessage.h"

#include <algorithm>
#include <deque>

namespace HOUSE3D {

namespace {

bool coordEqual(float a, float b)
{
    const float d = a - b;
    // True only when |a-b| is strictly below kPointTolerance.
    return d > -kPointTolerance && d < kPointTolerance;
}

// Visits the nodes below root breadth-first; a node's children are queued
// before it is visited, so the visit may move them elsewhere.
template <class Visit>
void breadthFirst(const RoomTreeNode& root, Visit visit)
{
    // The root itself is never visited, only the nodes below it.
    std::deque<RoomTreeNode*> queue;
    for (const auto& c : root.children)
        queue.push_back(c.get());
    while (!queue.empty()) {
        RoomTreeNode* node = queue.front();
        queue.pop_front();
        for (const auto& c : node->children)
            queue.push_back(c.get());
        visit(node);
    }
}

bool samePair(const CBuildRoom::Edge& e, int a, int b)
{
    return (e.first == a && e.second == b) || (e.first == b && e.second == a);
}

// Removes the edges that a and b share, scanning a's edges in order and
// searching b from its start each time: with `opposite`, edges running the
// other way match; an edge shared the wrong way shows `wrongWay` and ends
// the scan (-1). Otherwise the number of pairs removed.
int removeSharedEdges(std::vector<OutlineSegment>& a, std::vector<OutlineSegment>& b, bool opposite,
                      const char* wrongWay)
{
    int removed = 0;
    // After an erase, i is not advanced, because a[i] is now the next edge. Each a edge searches b
    // from the start, and the scan stops once b is empty.
    for (size_t i = 0; i < a.size() && !b.empty();) {
        bool matched = false;
        for (size_t k = 0; k < b.size(); ++k) {
            if (opposite ? oppositeEdge(a[i], b[k]) : sameEdge(a[i], b[k])) {
                a.erase(a.begin() + static_cast<long>(i));
                b.erase(b.begin() + static_cast<long>(k));
                matched = true;
                ++removed;
                break;
            }
            if (opposite ? sameEdge(a[i], b[k]) : oppositeEdge(a[i], b[k])) {
                showHouseMessage(wrongWay);
                return -1;
            }
        }
        if (!matched)
            ++i;
    }
    return removed;
}

} // namespace

CBuildRoom::CBuildRoom() = default;

CBuildRoom::~CBuildRoom() = default;

bool CBuildRoom::build(const std::vector<RoomLoop>& wallLines, const std::map<int, std::unique_ptr<CWall>>& walls,
                       std::map<int, std::unique_ptr<CRoom>>& rooms)
{
    // vertexTable_ survives the build for vertexTable(); vertices_ is cleared on both paths.
    loopLists_.clear();
    chordLists_.clear();
    componentRoots_.clear();
    buildVertexGraph(wallLines);
    findChords();
    // No chords means no cycle in any part, so no rooms are made.
    if (!dropChords()) {
        vertices_.clear();
        return false;
    }
    traceLoops();
    orientLoops(loopLists_);
    buildComponentTrees();
    shapeTrees();
    joinTrees();
    createRooms(walls, rooms);
    vertices_.clear(); // the records live for one build only
    return true;
}

// ---- graph -----------------------------------------------------------------

int CBuildRoom::insertVertex(PlanPoint p)
{
    // A linear scan keeps the table sorted by x, then y, with tolerance. It returns the index of
    // an equal point, or the index where p was inserted. For example, [(0,0),(5,0)] plus (2,1)
    // inserts at index 1. Later entries shift, which is why buildVertexGraph looks the endpoints
    // up again afterwards.
    for (size_t i = 0; i < vertexTable_.size(); ++i) {
        const PlanPoint& e = vertexTable_[i];
        if (pointsEqual(e, p))
            return static_cast<int>(i);
        if (e.x - p.x >= kPointTolerance || (coordEqual(e.x, p.x) && e.y - p.y >= kPointTolerance)) {
            vertexTable_.insert(vertexTable_.begin() + static_cast<long>(i), p);
            return static_cast<int>(i);
        }
    }
    vertexTable_.push_back(p);
    return static_cast<int>(vertexTable_.size()) - 1;
}

void CBuildRoom::buildVertexGraph(const std::vector<RoomLoop>& wallLines)
{
    vertexTable_.clear();
    for (const RoomLoop& line : wallLines)
        for (const PlanPoint& p : line)
            insertVertex(p);

    // vertices_ matches vertexTable_ index for index.
    vertices_.assign(vertexTable_.size(), Vertex{});
    for (size_t i = 0; i < vertexTable_.size(); ++i)
        vertices_[i].p = vertexTable_[i];

    for (const RoomLoop& line : wallLines) {
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const PlanPoint start = line[k];
            const PlanPoint end = line[k + 1];
            int s = -1;
            int e = -1;
            // Start is tested first. Because of the else, a zero-length wall normally sets only s,
            // so it is reported and skipped.
            for (size_t i = 0; i < vertexTable_.size() && (s < 0 || e < 0); ++i) {
                if (pointsEqual(vertexTable_[i], start)) {
                    if (s < 0)
                        s = static_cast<int>(i);
                } else if (e < 0 && pointsEqual(vertexTable_[i], end)) {
                    e = static_cast<int>(i);
                }
            }
            if (s < 0 || e < 0) {
                showHouseMessage("error,drawhouseView,349 line");
                continue;
            }
            // Each wall is stored as two directed edges, each with its owner first. A doubled wall
            // adds two entries on each side.
            vertices_[static_cast<size_t>(s)].adjacency.emplace_back(s, e);
            vertices_[static_cast<size_t>(e)].adjacency.emplace_back(e, s);
        }
    }
}

void CBuildRoom::resetVertices()
{
    for (Vertex& v : vertices_) {
        v.parent = -1;
        v.visited = false;
    }
}

void CBuildRoom::findChords()
{
    resetVertices();
    // Each unvisited root starts one connected part. The seed edge (root, root) makes the root its
    // own parent. Reaching a visited vertex closes a cycle, and its pair is kept once even though
    // it arrives from both ends. In the triangle 0-1-2 from root 0, vertices 1 and 2 get parent 0;
    // (1,2) finds 2 visited and becomes the chord, and (2,1) is skipped as known. Every edge back
    // to the parent, including doubles, is skipped.
    for (size_t root = 0; root < vertices_.size(); ++root) {
        if (vertices_[root].visited)
            continue;
        std::vector<Edge> chords;
        std::deque<Edge> queue{{static_cast<int>(root), static_cast<int>(root)}};
        while (!queue.empty()) {
            const Edge e = queue.front();
            queue.pop_front();
            Vertex& to = vertices_[static_cast<size_t>(e.second)];
            if (to.visited) {
                const bool known = std::any_of(chords.begin(), chords.end(),
                                               [&](const Edge& c) { return samePair(c, e.first, e.second); });
                if (!known)
                    chords.push_back(e);
                continue;
            }
            to.parent = e.first;
            to.visited = true;
            for (const Edge& a : to.adjacency)
                if (a.second != to.parent)
                    queue.push_back(a);
        }
        if (!chords.empty())
            chordLists_.push_back(std::move(chords));
    }
}

bool CBuildRoom::dropChords()
{
    if (chordLists_.empty())
        return false;
    // Removes the first entry joining a and b in either direction.
    auto dropOne = [](std::vector<Edge>& list, int a, int b) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const Edge& e) { return samePair(e, a, b); });
        if (it != list.end())
            list.erase(it);
    };
    // With the chords gone, a later search from a chord's end can only return through tree edges.
    for (const std::vector<Edge>& chords : chordLists_) {
        for (const Edge& c : chords) {
            dropOne(vertices_[static_cast<size_t>(c.first)].adjacency, c.first, c.second);
            dropOne(vertices_[static_cast<size_t>(c.second)].adjacency, c.first, c.second);
        }
    }
    return true;
}

void CBuildRoom::traceLoops()
{
    std::vector<std::vector<Edge>> keptChords;
    for (const std::vector<Edge>& chords : chordLists_) {
        std::vector<RoomLoop> loops;
        for (const Edge& chord : chords) {
            const int a = chord.first;
            const int b = chord.second;
            const PlanPoint bp = vertices_[static_cast<size_t>(b)].p;
            resetVertices();
            RoomLoop loop{bp};
            bool closed = false;
            // The search enters a with parent b and walks the tree until it meets b's position,
            // then follows parent links back to a, whose parent is b. For chord (1,2) of the
            // triangle it visits 1, then 0, then 2, which gives the loop [p2,p0,p1,p2].
            std::deque<Edge> queue{{b, a}};
            while (!queue.empty() && !closed) {
                const Edge e = queue.front();
                queue.pop_front();
                Vertex& to = vertices_[static_cast<size_t>(e.second)];
                if (to.visited) {
                    showHouseMessage("error,drawhouseView,line 549");
                    continue;
                }
                to.parent = e.first;
                to.visited = true;
                for (const Edge& n : to.adjacency)
                    if (n.second != to.parent)
                        queue.push_back(n);
                if (pointsEqual(to.p, bp)) {
                    // Walk back to b: the tree path from a, then b again.
                    int v = to.parent;
                    size_t guard = 0;
                    // guard caps the walk at vertices_.size()+1 steps.
                    while (v >= 0 && !pointsEqual(vertices_[static_cast<size_t>(v)].p, bp)
                           && guard++ <= vertices_.size()) {
                        loop.push_back(vertices_[static_cast<size_t>(v)].p);
                        v = vertices_[static_cast<size_t>(v)].parent;
                    }
                    loop.push_back(bp);
                    closed = true;
                }
            }
            // A chord over a doubled wall has no tree path back: no loop.
            if (closed)
                loops.push_back(std::move(loop));
        }
        // Parts with no loops are dropped. keptChords keeps chordLists_ aligned index for index
        // with loopLists_.
        if (loops.empty()) {
            showHouseMessage("error,drawhouseView,line 583");
            continue;
        }
        loopLists_.push_back(std::move(loops));
        keptChords.push_back(chords);
    }
    chordLists_ = std::move(keptChords);
}

// ---- winding and geometric tests ---------------------------------------------

void CBuildRoom::orientLoop(RoomLoop& loop)
{
    const size_t n = loop.size();
    // A closed loop needs at least three distinct points plus the repeated first one.
    if (n < 4) {
        showHouseMessage("error,drawhouseView,line662");
        return;
    }
    // The lowest point (smallest y, then smallest x) is a convex corner, so the turn made there
    // decides the winding of the whole loop.
    size_t a = 0;
    for (size_t i = 1; i < n; ++i) {
        const PlanPoint& p = loop[i];
        const PlanPoint& l = loop[a];
        if (p.y < l.y || (p.y == l.y && p.x < l.x))
            a = i;
    }
    const PlanPoint L = loop[a];
    // When the lowest point is the repeated first/last point, its neighbours are n-2 and 1.
    const PlanPoint P = (a == 0 || a == n - 1) ? loop[n - 2] : loop[a - 1];
    const PlanPoint N = (a == 0 || a == n - 1) ? loop[1] : loop[a + 1];
    // f is minus the cross product of L-P and N-L, so f>0 is a right turn. For
    // [(0,0),(2,0),(2,2),(0,0)], f is -4 and the loop is kept; the reversed loop gives 4 and is
    // flipped back. A collinear f of 0 is reported and left as it is.
    const float f = (L.y - N.y) * (L.x - P.x) - (N.x - L.x) * (P.y - L.y);
    if (f > 0)
        std::reverse(loop.begin(), loop.end());
    else if (f == 0)
        showHouseMessage("error,drawhouseView,line 656");
}

void CBuildRoom::orientLoops(std::vector<std::vector<RoomLoop>>& loopLists)
{
    for (std::vector<RoomLoop>& loops : loopLists)
        for (RoomLoop& loop : loops)
            orientLoop(loop);
}

int CBuildRoom::classifyCrossing(PlanPoint r0, PlanPoint r1, PlanPoint e0, PlanPoint e1)
{
    // The bounding boxes are compared first. Segments whose boxes don't overlap are reported as 0
    // straight away.
    if (std::max(r0.x, r1.x) < std::min(e0.x, e1.x) || std::max(e0.x, e1.x) < std::min(r0.x, r1.x)
        || std::max(r0.y, r1.y) < std::min(e0.y, e1.y) || std::max(e0.y, e1.y) < std::min(r0.y, r1.y))
        return 0;
    const PlanPoint dR = r1 - r0;
    const PlanPoint dE = e1 - e0;
    // d0 and d1 give the sides of e0 and e1 relative to line r; g0 and g1 give the sides of r0 and
    // r1 relative to line e.
    const float d0 = dR.y * (e0.x - r0.x) - (e0.y - r0.y) * dR.x;
    const float d1 = dR.y * (e1.x - r0.x) - dR.x * (e1.y - r0.y);
    const float g0 = dE.y * (r0.x - e0.x) - dE.x * (r0.y - e0.y);
    const float g1 = dE.y * (r1.x - e0.x) - dE.x * (r1.y - e0.y);
    if (d0 * d1 > 0 || g0 * g1 > 0)
        return 0;
    if (d0 * d1 < 0 && g0 * g1 < 0)
        return 1;
    const bool dZero = d0 == 0 && d1 == 0;
    const bool gZero = g0 == 0 && g1 == 0;
    if (dZero && gZero)
        return 3;
    // One segment lying on the other's line but not the reverse can only come from rounding. It is
    // reported and treated as no crossing.
    if (dZero || gZero) {
        showHouseMessage("error,error,drawhouseView,line 145");
        return 0;
    }
    return 2;
}

int CBuildRoom::pointInPolygon(const RoomLoop& polygon, float x, float y)
{
    const size_t n = polygon.size();
    if (n <= 3) {
        showHouseMessage("error,I2DSceneDraw,line 680");
        return -1;
    }
    if (!pointsEqual(polygon.front(), polygon.back())) {
        showHouseMessage("error,I2DSceneDraw,line 685");
        return -1;
    }
    float minX = polygon[0].x, maxX = polygon[0].x, minY = polygon[0].y, maxY = polygon[0].y;
    for (const PlanPoint& p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A point outside the bounding box is 0 before any crossing test; a point on the box's edge
    // goes on.
    if (x < minX || x > maxX || y < minY || y > maxY)
        return 0;
    const PlanPoint r0{x, y};
    // A horizontal ray goes right from (x,y) to past maxX, and its crossings are counted by
    // parity. For the square (0,0),(4,0),(4,4),(0,4),(0,0), point (2,2) properly crosses the edge
    // at x=4 once, so it is inside.
    const PlanPoint r1{maxX + 10, y};
    int count = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const PlanPoint e0 = polygon[i];
        const PlanPoint e1 = polygon[i + 1];
        switch (classifyCrossing(r0, r1, e0, e1)) {
        case 1:
            ++count;
            break;
        case 2:
            // A query point equal to an edge end is on the boundary.
            if (pointsEqual(r0, e0) || pointsEqual(r0, e1))
                return 2;
            // A touch at a vertex on the ray counts only when the other end lies above. A vertex
            // shared by two edges is then counted once when the edges cross the ray, and 0 or 2
            // times when they only graze it.
            if ((e0.y == y && e1.y > y) || (e1.y == y && e0.y > y))
                ++count;
            else if ((e0.y < y && e1.y > y) || (e0.y > y && e1.y < y))
                return 2;
            break;
        case 3:
            // A horizontal edge on the ray is boundary only if x lies within it; otherwise it is
            // ignored. (2,4) on the square above returns 2.
            if (x >= std::min(e0.x, e1.x) && x <= std::max(e0.x, e1.x))
                return 2;
            break;
        default:
            break;
        }
    }
    return count % 2 ? 1 : 0;
}

bool CBuildRoom::polygonInside(const RoomLoop& a, const RoomLoop& b)
{
    if (a.size() < 4 || b.size() < 4) {
        showHouseMessage("error,I2DSceneDraw,line 771");
        return false;
    }
    if (!pointsEqual(a.front(), a.back()) || !pointsEqual(b.front(), b.back())) {
        showHouseMessage("error,I2DSceneDraw,line 776");
        return false;
    }
    // The first point of a that is strictly inside or outside b decides. Points on b's boundary
    // are skipped, and the last point is skipped as the repeat of the first.
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const int r = pointInPolygon(b, a[i].x, a[i].y);
        if (r == 0)
            return false;
        if (r == 1)
            return true;
    }
    // Every point of a lies on b's outline: a shared edge decides.
    if (a.size() == b.size())
        showHouseMessage("error,I2DSceneDraw,line 800");
    // With one winding for all loops, an edge shared in the same direction means the loops lie on
    // the same side of it, so one holds the other. A point of b outside a then shows that a is
    // inside. An edge shared in reverse puts them on opposite sides, as neighbours.
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            if (pointsEqual(a[i], b[j]) && pointsEqual(a[i + 1], b[j + 1])) {
                for (size_t k = 0; k + 1 < b.size(); ++k) {
                    const int r = pointInPolygon(a, b[k].x, b[k].y);
                    if (r == 0)
                        return true;
                    if (r == 1)
                        return false;
                }
                showHouseMessage("error,I2DSceneDraw,line 820");
                continue;
            }
            if (pointsEqual(a[i], b[j + 1]) && pointsEqual(a[i + 1], b[j]))
                return false;
        }
    }
    // No edge is shared at all.
    showHouseMessage("error,I2DSceneDraw,line 830");
    return false;
}

// ---- containment trees -------------------------------------------------------

void CBuildRoom::buildComponentTrees()
{
    // One root per connected part. Its children end up as the outermost loops.
    for (const std::vector<RoomLoop>& loops : loopLists_) {
        componentRoots_.push_back(std::make_unique<RoomTreeNode>());
        RoomTreeNode* root = componentRoots_.back().get();
        for (const RoomLoop& loop : loops)
            insertLoop(loop, root);
    }
}

// Descends from node. If the loop encloses some children, they move under a fresh node for the
// loop. Otherwise, if a child encloses the loop, the search moves into that child. Failing both,
// the loop becomes a new child.
void CBuildRoom::insertLoop(const RoomLoop& loop, RoomTreeNode* node)
{
    for (;;) {
        if (node->children.empty()) {
            auto child = std::make_unique<RoomTreeNode>();
            child->polygon = loop;
            node->appendChild(std::move(child));
            return;
        }
        auto fresh = std::make_unique<RoomTreeNode>();
        // i is advanced only when the child stays under node.
        for (size_t i = 0; i < node->children.size();) {
            RoomTreeNode* q = node->children[i].get();
            if (polygonInside(q->polygon, loop))
                fresh->appendChild(node->detachChild(q));
            else
                ++i;
        }
        if (!fresh->children.empty()) {
            fresh->polygon = loop;
            node->appendChild(std::move(fresh));
            return;
        }
        RoomTreeNode* outer = nullptr;
        for (const auto& q : node->children) {
            if (polygonInside(loop, q->polygon)) {
                outer = q.get();
                break;
            }
        }
        if (!outer) {
            fresh->polygon = loop;
            node->appendChild(std::move(fresh));
            return;
        }
        node = outer;
    }
}

void CBuildRoom::shapeTrees()
{
    for (const auto& root : componentRoots_) {
        // A part with no loops is reported and skipped.
        if (root->children.empty()) {
            showHouseMessage("error,I2DSceneDraw,line 945");
            showHouseMessage("error,I2DSceneDraw,line 971");
            continue;
        }
        // Every node gets its edge list before any merging, because the second pass compares a
        // parent's edges with its children's edges.
        breadthFirst(*root, [](RoomTreeNode* node) {
            if (node->polygon.size() < 3)
                showHouseMessage("error,I2DSceneDraw.line 922");
            else
                node->buildEdges();
        });
        // Merging repeats until nothing changes. Children moved up by adopt were queued already,
        // so they are still visited.
        breadthFirst(*root, [this](RoomTreeNode* node) {
            while (mergeTouchingChildren(node)) {
            }
            node->chainEdges();
            node->buildPolygon();
        });
    }
}

bool CBuildRoom::mergeTouchingChildren(RoomTreeNode* node)
{
    bool changed = false;
    // A child whose outline shares same-direction edges with its parent touches the parent from
    // inside. The shared edges are removed from both lists; the child's list is a copy, so the
    // child keeps its outline. The child's remaining edges, reversed, cut its area out of the
    // parent. For example, a square child in the corner of a square parent shares two edges and
    // leaves the parent L-shaped. The child then moves up beside the node as a neighbour.
    for (size_t ci = 0; ci < node->children.size();) {
        RoomTreeNode* child = node->children[ci].get();
        std::vector<OutlineSegment> copy = child->edges;
        const int removed = removeSharedEdges(node->edges, copy, false, "error,BuildRoom,line 805");
        // Edges shared the wrong way stop all merging at this node.
        if (removed < 0)
            return false;
        if (removed == 0) {
            ++ci;
            continue;
        }
        // The child's remaining outline closes the cut, walked backwards.
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            node->edges.push_back({it->x2, it->y2, it->x1, it->y1});
        if (node->parent)
            node->parent->adopt(child);
        else
            ++ci;
        changed = true;
    }
    return changed;
}

void CBuildRoom::joinTrees()
{
    // Merges the per-part trees into joinedRoot_. Each top loop s of a part is compared with the
    // current top nodes. If s lies inside one of them, it goes to the deepest node that encloses
    // it. Top nodes lying inside s move under s. If neither happens, s becomes a top node itself.
    // Every branch moves s out of the part's root, so the while loop ends.
    joinedRoot_ = std::make_unique<RoomTreeNode>();
    for (const auto& root : componentRoots_) {
        while (!root->children.empty()) {
            RoomTreeNode* s = root->children.front().get();
            bool placed = false;
            for (size_t pi = 0; pi < joinedRoot_->children.size();) {
                RoomTreeNode* p = joinedRoot_->children[pi].get();
                if (polygonInside(s->polygon, p->polygon)) {
                    insertBelow(p, s);
                    placed = true;
                    break;
                }
                if (polygonInside(p->polygon, s->polygon)) {
                    insertBelow(s, p);
                    continue; // p left the joined root; the next one took its place
                }
                ++pi;
            }
            if (!placed)
                joinedRoot_->adopt(s);
        }
    }
}

void CBuildRoom::insertBelow(RoomTreeNode* start, RoomTreeNode* node)
{
    RoomTreeNode* at = start;
    // Descends to any child that encloses node, skipping node itself, until no child does; node is
    // adopted there.
    for (bool descended = true; descended;) {
        descended = false;
        for (const auto& c : at->children) {
            if (c.get() != node && polygonInside(node->polygon, c->polygon)) {
                at = c.get();
                descended = true;
                break;
            }
        }
    }
    at->adopt(node);
}

// ---- rooms -------------------------------------------------------------------

bool CBuildRoom::mergeSiblings(RoomTreeNode& r, RoomTreeNode& s)
{
    // Siblings next to each other run their shared wall in opposite directions. Wrong-way edges
    // (-1) and no shared edges (0) both leave r as it was. On success, s's list has been reduced
    // to its remaining edges, which are appended to r.
    if (removeSharedEdges(r.edges, s.edges, true, "error,BuildRoom,line 1168") <= 0)
        return false;
    r.edges.insert(r.edges.end(), s.edges.begin(), s.edges.end());
    return true;
}

void CBuildRoom::mergeHoles(RoomTreeNode& copy)
{
    // Works on copies of the holes, so that touching holes can fuse into one outline.
    for (const auto& c : copy.children)
        c->buildEdges();
    for (size_t ri = 0; ri < copy.children.size(); ++ri) {
        RoomTreeNode& r = *copy.children[ri];
        bool absorbed = false;
        // After absorbing one sibling, r's outline has grown and may now touch siblings that were
        // skipped earlier, so the scan repeats until one pass absorbs nothing.
        for (bool again = true; again;) {
            again = false;
            for (size_t si = ri + 1; si < copy.children.size();) {
                if (mergeSiblings(r, *copy.children[si])) {
                    copy.children.erase(copy.children.begin() + static_cast<long>(si));
                    again = true;
                    absorbed = true;
                } else {
                    ++si;
                }
            }
        }
        if (absorbed) {
            r.chainEdges();
            r.buildPolygon();
        }
    }
}

void CBuildRoom::createRooms(const std::map<int, std::unique_ptr<CWall>>& walls,
                             std::map<int, std::unique_ptr<CRoom>>& rooms)
{
    // An empty joined tree is reported, and no rooms are made.
    if (joinedRoot_->children.empty()) {
        showHouseMessage("error,BuildRoom.line 1001");
        return;
    }
    // Every node becomes a room, including nested ones, and its direct children become its holes.
    // The copy keeps hole merging from changing the tree.
    breadthFirst(*joinedRoot_, [&](RoomTreeNode* node) {
        if (node->polygon.size() < 3) {
            showHouseMessage("error,BuildRoom.line 986");
            return;
        }
        RoomTreeNode copy;
        copy.polygon = node->polygon;
        for (const auto& c : node->children) {
            auto hole = std::make_unique<RoomTreeNode>();
            hole->polygon = c->polygon;
            copy.appendChild(std::move(hole));
        }
        mergeHoles(copy);

        std::vector<std::pair<double, double>> points;
        Trivex::HoleLists lists;
        // The outer outline leaves out its closing duplicate, and list 0 is closed with index 0: a
        // square gives 0,1,2,3,0.
        for (size_t i = 0; i + 1 < copy.polygon.size(); ++i) {
            points.emplace_back(copy.polygon[i].x, copy.polygon[i].y);
            lists[0].push_back(static_cast<int>(i));
        }
        lists[0].push_back(0);
        int k = 1;
        for (const auto& hole : copy.children) {
            std::vector<int>& list = lists[k++];
            // Each hole point reuses the index of any point within tolerance, such as a corner
            // shared with the outline, or else is appended. The hole's closing point maps back to
            // its first index.
            for (const PlanPoint& p : hole->polygon) {
                int found = -1;
                for (size_t i = 0; i < points.size(); ++i) {
                    if (pointsEqual({static_cast<float>(points[i].first), static_cast<float>(points[i].second)},
                                    p)) {
                        found = static_cast<int>(i);
                        break;
                    }
                }
                if (found < 0) {
                    found = static_cast<int>(points.size());
                    points.emplace_back(p.x, p.y);
                }
                list.push_back(found);
            }
        }
        // The id is the map's current size. Starting from an empty map, ids run 0, 1, 2... in
        // breadth-first order.
        const int id = static_cast<int>(rooms.size());
        rooms[id] = std::make_unique<CRoom>(id, points, lists, walls);
    });
}

} // namespace HOUSE3D
