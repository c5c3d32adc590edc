#pragma once

#include <OgreVector.h>

namespace bake {

class Triangle;

/// A 2D segment of light-map space.
struct LineSec {
    Ogre::Vector2 p0;
    Ogre::Vector2 p1;
};

/// Distance of q from the line through y towards x.
float distanceToLine2D(const Ogre::Vector2& x, const Ogre::Vector2& y, const Ogre::Vector2& q);
float distanceToLine3D(const Ogre::Vector3& x, const Ogre::Vector3& y, const Ogre::Vector3& q);
/// Centre of the circle through three points; false when they are collinear.
bool getOriginPoint(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c, Ogre::Vector2& centre);
/// 0 apart, 1 crossing, 2 an end touches, 3 collinear overlap.
int lineSecIntersect(const LineSec& first, const LineSec& second);
Ogre::Vector2 getLineSecIntersectPoint(const LineSec& first, const LineSec& second);
/// A surface point for a texel (corner t, edge 1/width) that overlaps the
/// triangle without its corner lying inside.
bool getPointWithLightMap(const Ogre::Vector2& t, unsigned width, const Triangle& triangle, Ogre::Vector3& out);

} // namespace bake
