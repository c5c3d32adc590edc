#pragma once

#include <OgreVector.h>

namespace bake {

class Rectangle;

/// A node of the binary-tree atlas packer; a node that takes a chart holds
/// it in a new left child.
class PackNode {
public:
    PackNode(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
    ~PackNode();
    PackNode(const PackNode&) = delete;
    PackNode& operator=(const PackNode&) = delete;

    bool insert(Rectangle* chart);
    /// Pre-order: this node, then left, then right.
    void placeCharts(const Ogre::Vector2& extent);
    void usedExtent(float& maxX, float& maxY) const;

    Rectangle* chart = nullptr;
    PackNode* left = nullptr;
    PackNode* right = nullptr;
    float x, y, w, h;
};

} // namespace bake
