#pragma once

#include "house3d/RoomTreeNode.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace HOUSE3D {

class CRoom;
class CWall;

/// Finds the rooms of a house from its wall lines: a vertex graph, one loop
/// per independent cycle, one winding for all loops, a containment tree
/// reshaped so that a room touching the room around it becomes its
/// neighbour instead of its hole, then one CRoom per tree node with the
/// rooms inside it as holes.
class CBuildRoom {
public:
    using Edge = std::pair<int, int>;

    CBuildRoom();
    virtual ~CBuildRoom();
    CBuildRoom(const CBuildRoom&) = delete;
    CBuildRoom& operator=(const CBuildRoom&) = delete;

    /// Wall lines are two-point loops, one per wall. New rooms go into
    /// `rooms` under ids 0, 1, ... in creation order. False, with nothing
    /// inserted, when no part of the wall graph holds a cycle.
    bool build(const std::vector<RoomLoop>& wallLines, const std::map<int, std::unique_ptr<CWall>>& walls,
               std::map<int, std::unique_ptr<CRoom>>& rooms);

    /// Gives every loop the same winding: it turns left at its lowest point.
    static void orientLoops(std::vector<std::vector<RoomLoop>>& loopLists);
    static void orientLoop(RoomLoop& loop);

    /// Segment crossing: 0 none, 1 proper, 2 an end on the other segment, 3 collinear.
    static int classifyCrossing(PlanPoint r0, PlanPoint r1, PlanPoint e0, PlanPoint e1);
    /// -1 bad polygon, 0 outside, 1 inside, 2 on the boundary.
    static int pointInPolygon(const RoomLoop& polygon, float x, float y);
    /// Whether loop a lies inside loop b.
    static bool polygonInside(const RoomLoop& a, const RoomLoop& b);

    /// The distinct points of the last build, sorted by x, then y.
    const std::vector<PlanPoint>& vertexTable() const { return vertexTable_; }
    /// The loops of the last build, per connected part of the graph.
    const std::vector<std::vector<RoomLoop>>& loopLists() const { return loopLists_; }

private:
    struct Vertex {
        int parent = -1;
        bool visited = false;
        PlanPoint p;
        std::vector<Edge> adjacency;
    };

    int insertVertex(PlanPoint p);
    void buildVertexGraph(const std::vector<RoomLoop>& wallLines);
    void resetVertices();
    void findChords();
    bool dropChords();
    void traceLoops();
    void buildComponentTrees();
    void insertLoop(const RoomLoop& loop, RoomTreeNode* node);
    void shapeTrees();
    bool mergeTouchingChildren(RoomTreeNode* node);
    void joinTrees();
    void insertBelow(RoomTreeNode* start, RoomTreeNode* node);
    void createRooms(const std::map<int, std::unique_ptr<CWall>>& walls,
                     std::map<int, std::unique_ptr<CRoom>>& rooms);
    static void mergeHoles(RoomTreeNode& copy);
    static bool mergeSiblings(RoomTreeNode& r, RoomTreeNode& s);

    std::vector<PlanPoint> vertexTable_;
    std::vector<Vertex> vertices_;
    std::vector<std::vector<RoomLoop>> loopLists_;
    std::vector<std::vector<Edge>> chordLists_;
    std::unique_ptr<RoomTreeNode> joinedRoot_;
    std::vector<std::unique_ptr<RoomTreeNode>> componentRoots_;
};

} // namespace HOUSE3D
