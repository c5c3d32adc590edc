/*
 * Holds one chart's triangles, which it owns and deletes. It turns them into atlas coordinates in
 * two steps. First, project flattens the local corners into texel units and measures the chart
 * with a border. Then, once the packer has placed the chart, placeTexcoords shifts every corner
 * into that place and divides by the used atlas extent.
 */
#include "bake/Rectangle.h"

#include "bake/Triangle.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bake {

Rectangle::Rectangle(const Ogre::Vector3& n) : normal(n) {}

Rectangle::~Rectangle()
{
    for (Triangle* t : triangles)
        delete t;
}

bool Rectangle::hasEdgeNeighbour(const Triangle* t) const
{
    for (const Triangle* mine : triangles)
        if (mine->shareEdge(t))
            return true;
    return false;
}

void Rectangle::project(float scale)
{
    const float c45 = std::cos(Ogre::Math::PI / 4);
    Ogre::Vector3 axis;
    int kind; // 0: ±Z, 1: ±Y, 2: ±X
    // The first axis within 45° of the normal wins, checked in the order +Z, +Y, +X, -X, -Y; any
    // other normal falls back to -Z.
    if (normal.dotProduct(Ogre::Vector3::UNIT_Z) >= c45) {
        axis = Ogre::Vector3::UNIT_Z;
        kind = 0;
    } else if (normal.dotProduct(Ogre::Vector3::UNIT_Y) >= c45) {
        axis = Ogre::Vector3::UNIT_Y;
        kind = 1;
    } else if (normal.dotProduct(Ogre::Vector3::UNIT_X) >= c45) {
        axis = Ogre::Vector3::UNIT_X;
        kind = 2;
    } else if (normal.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_X) >= c45) {
        axis = Ogre::Vector3::NEGATIVE_UNIT_X;
        kind = 2;
    } else if (normal.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_Y) > c45) {
        axis = Ogre::Vector3::NEGATIVE_UNIT_Y;
        kind = 1;
    } else {
        axis = Ogre::Vector3::NEGATIVE_UNIT_Z;
        kind = 0;
    }
    const float d = std::max(-1.0f, std::min(1.0f, normal.dotProduct(axis)));
    Ogre::Quaternion turn;
    // Turns by the angle between the normal and the axis, about their cross product. A normal
    // already on the axis gives angle 0, and the turn is then the identity.
    turn.FromAngleAxis(Ogre::Radian(std::acos(d)), normal.crossProduct(axis));
    auto flat = [&](Ogre::Vector3& v, Ogre::Vector2& uv) {
        // The local corners are overwritten with the scaled, turned ones. The two coordinates off
        // the chosen axis become the texel coordinates.
        v = turn * (v * scale);
        if (kind == 0)
            uv = Ogre::Vector2(v.x, v.y);
        else if (kind == 1)
            uv = Ogre::Vector2(v.x, v.z);
        else
            uv = Ogre::Vector2(v.y, v.z);
    };
    for (Triangle* t : triangles) {
        flat(t->la, t->ta);
        flat(t->lb, t->tb);
        flat(t->lc, t->tc);
    }
    calcSize();
}

void Rectangle::calcSize()
{
    // Cached until the packer clears sized after shrinking the coordinates.
    if (sized)
        return;
    float minU = std::numeric_limits<float>::max(), minV = minU;
    float maxU = -minU, maxV = -minU;
    for (const Triangle* t : triangles)
        for (const Ogre::Vector2* uv : {&t->ta, &t->tb, &t->tc}) {
            minU = std::min(minU, uv->x);
            maxU = std::max(maxU, uv->x);
            minV = std::min(minV, uv->y);
            maxV = std::max(maxV, uv->y);
        }
    if (triangles.empty())
        minU = maxU = minV = maxV = 0;
    // Adds a 3-texel border on each side and rounds up. For example, a u range of 0.2 to 10.7
    // gives width ceil(16.5) = 17 and originU -2.8.
    width = static_cast<float>(Ogre::Math::ICeil(maxU - minU + 6));
    height = static_cast<float>(Ogre::Math::ICeil(maxV - minV + 6));
    originU = minU - 3;
    originV = minV - 3;
    sized = true;
}

void Rectangle::placeTexcoords(const Ogre::Vector2& pos, const Ogre::Vector2& extent)
{
    for (Triangle* t : triangles)
        for (Ogre::Vector2* uv : {&t->ta, &t->tb, &t->tc}) {
            // Subtracting the origin puts the border at the node's corner. With node x 17, u 0.2
            // and originU -2.8, the texel u is 20 before the divide.
            uv->x = (pos.x + uv->x - originU) / extent.x;
            uv->y = (pos.y + uv->y - originV) / extent.y;
        }
}

} // namespace bake
