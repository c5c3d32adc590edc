/*
 * Keeps the room containment tree: nodes own their children through unique_ptr and point back to
 * their parent. Each node's loop converts between points and edges. Bad input is reported through
 * showHouseMessage and the work goes on.
 */
#include "house3d/RoomTreeNode.h"

#include "house3d/HouseMessage.h"

#include <algorithm>
#include <utility>

namespace HOUSE3D {

OutlineSegment makeRoomEdge(PlanPoint a, PlanPoint b)
{
    // Equal within pointsEqual's tolerance; the zero edge still takes its place, so edge counts
    // stay as expected.
    if (pointsEqual(a, b)) {
        showHouseMessage("error,I2DSceneDrawResurce,line 62");
        return OutlineSegment{};
    }
    return OutlineSegment{a.x, a.y, b.x, b.y};
}

bool sameEdge(const OutlineSegment& a, const OutlineSegment& b)
{
    return pointsEqual({a.x1, a.y1}, {b.x1, b.y1}) && pointsEqual({a.x2, a.y2}, {b.x2, b.y2});
}

bool oppositeEdge(const OutlineSegment& a, const OutlineSegment& b)
{
    return pointsEqual({a.x1, a.y1}, {b.x2, b.y2}) && pointsEqual({a.x2, a.y2}, {b.x1, b.y1});
}

void RoomTreeNode::clear()
{
    children.clear();
    edges.clear();
    polygon.clear();
}

RoomTreeNode* RoomTreeNode::appendChild(std::unique_ptr<RoomTreeNode> child)
{
    // child must not be null; its parent is set while child still holds the node.
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

std::unique_ptr<RoomTreeNode> RoomTreeNode::detachChild(RoomTreeNode* child)
{
    const auto it = std::find_if(children.begin(), children.end(),
                                 [child](const std::unique_ptr<RoomTreeNode>& c) { return c.get() == child; });
    if (it == children.end())
        return nullptr;
    std::unique_ptr<RoomTreeNode> out = std::move(*it);
    children.erase(it);
    out->parent = nullptr;
    return out;
}

void RoomTreeNode::adopt(RoomTreeNode* node)
{
    // A node without parent stays put; one already ours moves to the end of children.
    if (node->parent)
        appendChild(node->parent->detachChild(node));
}

void RoomTreeNode::buildPolygon()
{
    if (edges.empty())
        return;
    polygon.clear();
    // n chained edges give n + 1 points, the last repeating the first when the chain closes.
    polygon.push_back({edges.front().x1, edges.front().y1});
    for (const OutlineSegment& e : edges)
        polygon.push_back({e.x2, e.y2});
}

void RoomTreeNode::buildEdges()
{
    if (polygon.empty())
        return;
    edges.clear();
    // The loop's repeated last point supplies the closing edge: 5 points give 4 edges.
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
        edges.push_back(makeRoomEdge(polygon[i], polygon[i + 1]));
}

void RoomTreeNode::chainEdges()
{
    if (edges.empty())
        return;
    PlanPoint needed{edges.front().x1, edges.front().y1};
    for (size_t i = 0; i < edges.size(); ++i) {
        if (!pointsEqual({edges[i].x1, edges[i].y1}, needed)) {
            size_t j = i + 1;
            // Only later edges are searched, so earlier ones stay fixed; with no match edge i
            // stays and the chain continues from its end.
            while (j < edges.size() && !pointsEqual({edges[j].x1, edges[j].y1}, needed))
                ++j;
            if (j < edges.size())
                std::swap(edges[i], edges[j]);
            else
                showHouseMessage("error,I2DsceneDrawResurce,line 231");
        }
        needed = {edges[i].x2, edges[i].y2};
    }
}

} // namespace HOUSE3D
