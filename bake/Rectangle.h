#pragma once

#include <OgreVector.h>

#include <vector>

namespace bake {

class Triangle;

/// One light-map chart: edge-connected triangles facing about one way,
/// projected flat; owns its triangles.
class Rectangle {
public:
    explicit Rectangle(const Ogre::Vector3& normal);
    ~Rectangle();
    Rectangle(const Rectangle&) = delete;
    Rectangle& operator=(const Rectangle&) = delete;

    void addTriangle(Triangle* t) { triangles.push_back(t); }
    bool hasEdgeNeighbour(const Triangle* t) const;
    /// Flattens the chart at `scale` texels per local unit and measures it.
    void project(float scale);
    void calcSize();
    /// Moves the corners into [0, 1] of the used atlas extent.
    void placeTexcoords(const Ogre::Vector2& nodePosition, const Ogre::Vector2& extent);

    float width = 0;
    float height = 0;
    std::vector<Triangle*> triangles;
    Ogre::Vector3 normal;
    bool sized = false;
    float originU = 0;
    float originV = 0;
};

} // namespace bake
