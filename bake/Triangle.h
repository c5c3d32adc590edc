#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreRay.h>
#include <OgreVector.h>

#include <utility>

namespace bake {

/// One triangle of a submesh in world space, with its light-map corners and
/// (for generated layouts) its mesh-space corners.
class Triangle {
public:
    /// Build mode: world and local corners; light-map corners come later.
    Triangle(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c, int ia, int ib, int ic,
             const Ogre::Vector3& la, const Ogre::Vector3& lb, const Ogre::Vector3& lc);
    /// Fill mode: world corners and the mesh's own light-map corners.
    Triangle(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c, int ia, int ib, int ic,
             const Ogre::Vector2& ta, const Ogre::Vector2& tb, const Ogre::Vector2& tc);

    /// Ray/triangle test on one side(s) of the plane of `normal`, edges inside.
    static std::pair<bool, float> intersects(const Ogre::Ray& ray, const Ogre::Vector3& a, const Ogre::Vector3& b,
                                             const Ogre::Vector3& c, const Ogre::Vector3& normal, bool positiveSide,
                                             bool negativeSide);
    /// Same with the unnormalised (b - a) x (c - a).
    static std::pair<bool, float> intersects(const Ogre::Ray& ray, const Ogre::Vector3& a, const Ogre::Vector3& b,
                                             const Ogre::Vector3& c, bool positiveSide, bool negativeSide);
    /// Front faces only, on the world corners.
    std::pair<bool, float> intersectRay(const Ogre::Ray& ray) const;

    Ogre::Vector3 getReflectDirection(const Ogre::Vector3& d) const;
    bool pointInTri2D(const Ogre::Vector2& p, bool& onEdge) const;
    bool containTexcoord(const Ogre::Vector2& p) const;
    bool getPointAtTexcoord(const Ogre::Vector2& t, Ogre::Vector3& out) const;
    bool shareEdge(const Triangle* other) const;
    bool hasPoint(int index, const Ogre::Vector3& local) const;
    void addTexcoord(const Ogre::Vector2& ta, const Ogre::Vector2& tb, const Ogre::Vector2& tc);
    void scaleTexcoord(float factor);

    const Ogre::Vector3& getNormal() const { return normal; }
    const Ogre::Vector3& getLocalNormal() const { return localNormal; }

    Ogre::Vector3 a, b, c;
    Ogre::Vector2 ta, tb, tc;
    Ogre::Vector3 normal;
    Ogre::Vector3 localNormal;
    Ogre::Vector3 la, lb, lc;
    int ia, ib, ic;
    Ogre::AxisAlignedBox localBox;
};

} // namespace bake
