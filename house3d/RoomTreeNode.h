#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanGeometry.h"

#include <memory>
#include <vector>

namespace HOUSE3D {

/// A closed loop of plan points: the last entry repeats the first.
using RoomLoop = std::vector<PlanPoint>;

/// An edge from a to b; two equal points make an edge of zeros (reported).
OutlineSegment makeRoomEdge(PlanPoint a, PlanPoint b);
/// Same direction, all four coordinates within the plan tolerance.
bool sameEdge(const OutlineSegment& a, const OutlineSegment& b);
/// Opposite direction, within the plan tolerance.
bool oppositeEdge(const OutlineSegment& a, const OutlineSegment& b);

/// A node of the room containment tree: a loop, its edges and the loops
/// nested in it. A node without polygon is a root. Owns its children.
class RoomTreeNode {
public:
    RoomTreeNode() = default;
    RoomTreeNode(const RoomTreeNode&) = delete;
    RoomTreeNode& operator=(const RoomTreeNode&) = delete;

    /// Destroys every child and empties the edges and the polygon.
    void clear();

    /// Appends a child and becomes its parent.
    RoomTreeNode* appendChild(std::unique_ptr<RoomTreeNode> child);
    /// Takes a child out (null when it is not one of ours).
    std::unique_ptr<RoomTreeNode> detachChild(RoomTreeNode* child);
    /// Moves a node from its parent to the end of this node's children.
    void adopt(RoomTreeNode* node);

    /// Polygon from the edges: the first edge's start, then every edge's end.
    void buildPolygon();
    /// One edge per consecutive pair of polygon points.
    void buildEdges();
    /// Orders the edges into a chain by swapping, never reversing.
    void chainEdges();

    RoomTreeNode* parent = nullptr;
    RoomLoop polygon;
    std::vector<OutlineSegment> edges;
    std::vector<std::unique_ptr<RoomTreeNode>> children;
};

} // namespace HOUSE3D
