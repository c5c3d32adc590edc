/*
 * A triangle with world-space corners, light-map corners and, in build mode, mesh-local corners
 * and vertex indices. The constructors fix the world normal; in build mode they also fix the local
 * normal and a box around the local corners, which hasPoint and shareEdge use to find neighbours
 * by index or exact local position. Ray tests project onto the two axes away from the normal's
 * largest component. getPointAtTexcoord turns a light-map coordinate back into a world point from
 * its distances to the texture-space edges.
 */
#include "bake/Triangle.h"

#include "bake/TexelMapping.h"

#include <OgreMath.h>

#include <cmath>

namespace bake {

namespace {

// A ray direction whose dot product with the normal falls within this tiny range counts as
// parallel to the plane.
constexpr float kParallel = 1.1920929e-7f;

// Tolerance for edge hits and degenerate lengths in the scaled texture space.
bool nearZero(float v) { return std::fabs(v) <= 0.001f; }

} // namespace

Triangle::Triangle(const Ogre::Vector3& a_, const Ogre::Vector3& b_, const Ogre::Vector3& c_, int ia_, int ib_,
                   int ic_, const Ogre::Vector3& la_, const Ogre::Vector3& lb_, const Ogre::Vector3& lc_)
    : a(a_), b(b_), c(c_), ta(Ogre::Vector2::ZERO), tb(Ogre::Vector2::ZERO), tc(Ogre::Vector2::ZERO),
      la(la_), lb(lb_), lc(lc_), ia(ia_), ib(ib_), ic(ic_)
{
    // The normal follows the winding a, b, c.
    normal = (b - a).crossProduct(c - a).normalisedCopy();
    localNormal = (lb - la).crossProduct(lc - la).normalisedCopy();
    localBox.setNull();
    localBox.merge(la);
    localBox.merge(lb);
    localBox.merge(lc);
}

Triangle::Triangle(const Ogre::Vector3& a_, const Ogre::Vector3& b_, const Ogre::Vector3& c_, int ia_, int ib_,
                   int ic_, const Ogre::Vector2& ta_, const Ogre::Vector2& tb_, const Ogre::Vector2& tc_)
    : a(a_), b(b_), c(c_), ta(ta_), tb(tb_), tc(tc_), la(Ogre::Vector3::ZERO), lb(Ogre::Vector3::ZERO),
      lc(Ogre::Vector3::ZERO), ia(ia_), ib(ib_), ic(ic_)
{
    normal = (b - a).crossProduct(c - a).normalisedCopy();
    // Fill mode has no local corners, so localNormal is zero and localBox stays null.
    localNormal = Ogre::Vector3::ZERO;
    localBox.setNull();
}

std::pair<bool, float> Triangle::intersects(const Ogre::Ray& ray, const Ogre::Vector3& a, const Ogre::Vector3& b,
                                            const Ogre::Vector3& c, const Ogre::Vector3& n, bool positiveSide,
                                            bool negativeSide)
{
    const float denom = n.dotProduct(ray.getDirection());
    // denom > 0: the ray travels along the normal and meets the plane from its negative side;
    // denom < 0: it meets the plane from the positive side.
    if (denom > kParallel) {
        if (!negativeSide)
            return {false, 0.0f};
    } else if (denom < -kParallel) {
        if (!positiveSide)
            return {false, 0.0f};
    } else {
        return {false, 0.0f};
    }
    const float t = n.dotProduct(a - ray.getOrigin()) / denom;
    // Planes behind the ray origin do not count.
    if (t < 0)
        return {false, 0.0f};

    // Drops the axis of the largest normal component and tests in the other two, which gives the
    // largest projected area.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i0 = 1, i1 = 2;
    if (ay > az) {
        if (ay > ax)
            i0 = 0;
    } else if (az > ax) {
        i1 = 0;
    }
    const Ogre::Vector3 p = ray.getPoint(t);
    const float bu = b[i0] - a[i0], bv = b[i1] - a[i1];
    const float cu = c[i0] - a[i0], cv = c[i1] - a[i1];
    const float pu = p[i0] - a[i0], pv = p[i1] - a[i1];
    const float alpha = pu * cv - cu * pv;
    const float beta = bu * pv - pu * bv;
    const float area = bu * cv - cu * bv;
    // alpha and beta are the weights of b and c scaled by the signed area; the area's sign decides
    // which inequalities mean inside, and points on edges pass.
    if (area > 0) {
        if (alpha < 0 || beta < 0 || alpha + beta > area)
            return {false, 0.0f};
    } else {
        if (alpha > 0 || beta > 0 || alpha + beta < area)
            return {false, 0.0f};
    }
    return {true, t};
}

std::pair<bool, float> Triangle::intersects(const Ogre::Ray& ray, const Ogre::Vector3& a, const Ogre::Vector3& b,
                                            const Ogre::Vector3& c, bool positiveSide, bool negativeSide)
{
    return intersects(ray, a, b, c, (b - a).crossProduct(c - a), positiveSide, negativeSide);
}

std::pair<bool, float> Triangle::intersectRay(const Ogre::Ray& ray) const
{
    // Only rays arriving from the side the normal points to can hit.
    return intersects(ray, a, b, c, true, false);
}

Ogre::Vector3 Triangle::getReflectDirection(const Ogre::Vector3& d) const
{
    // Mirror of d about the plane, relying on the unit normal the constructors produce.
    return (d + 2.0f * (-d.dotProduct(normal)) * normal).normalisedCopy();
}

bool Triangle::pointInTri2D(const Ogre::Vector2& p, bool& onEdge) const
{
    onEdge = false;
    const float c1 = (p.y - ta.y) * (tb.x - ta.x) - (tb.y - ta.y) * (p.x - ta.x);
    const float c2 = (p.y - tb.y) * (tc.x - tb.x) - (tc.y - tb.y) * (p.x - tb.x);
    // A near-zero cross value puts p on an edge, which is reported through onEdge and counts as
    // outside; the tolerance applies to the raw cross product, so it scales with edge length.
    if (nearZero(c1) || nearZero(c2)) {
        onEdge = true;
        return false;
    }
    // Differing signs on the first two edges already place p outside.
    if ((c1 < 0) != (c2 < 0))
        return false;
    const float c3 = (p.y - tc.y) * (ta.x - tc.x) - (ta.y - tc.y) * (p.x - tc.x);
    if (nearZero(c3)) {
        onEdge = true;
        return false;
    }
    return (c3 < 0) == (c1 < 0);
}

bool Triangle::containTexcoord(const Ogre::Vector2& p) const
{
    // Scaling all four points by the same factor leaves the inside test's answer unchanged.
    return Ogre::Math::pointInTri2D(p * 1000.0f, ta * 1000.0f, tb * 1000.0f, tc * 1000.0f);
}

bool Triangle::getPointAtTexcoord(const Ogre::Vector2& t, Ogre::Vector3& out) const
{
    const Ogre::Vector2 pa = ta * 1000.0f, pb = tb * 1000.0f, pc = tc * 1000.0f, p = t * 1000.0f;
    const float pAB = distanceToLine2D(pb, pa, p);
    float cAB = distanceToLine2D(pb, pa, pc);
    const float pAC = distanceToLine2D(pc, pa, p);
    float bAC = distanceToLine2D(pc, pa, pb);
    const float pBC = distanceToLine2D(pc, pb, p);
    // A zero height in texture space is clamped so the divisions below stay finite.
    if (cAB <= 0)
        cAB = 0.0001f;
    if (bAC <= 0)
        bAC = 0.0001f;

    // A point on an edge is interpolated along the matching world edge by its distance from that
    // edge's first corner.
    if (nearZero(pAB)) {
        const float len = (pb - pa).length();
        if (nearZero(len)) {
            out = (a + b) * 0.5f;
        } else {
            const float f = (p - pa).length() / len;
            out = (1 - f) * a + f * b;
        }
        return true;
    }
    if (nearZero(pAC)) {
        const float len = (pc - pa).length();
        if (nearZero(len)) {
            out = (a + c) * 0.5f;
        } else {
            const float f = (p - pa).length() / len;
            out = (1 - f) * a + f * c;
        }
        return true;
    }
    if (nearZero(pBC)) {
        const float len = (pb - pc).length();
        if (nearZero(len)) {
            out = (b + c) * 0.5f;
        } else {
            const float f = (p - pb).length() / len;
            out = (1 - f) * b + f * c;
        }
        return true;
    }
    // Otherwise the distances of p from AB and AC, as fractions of the opposite corners'
    // distances, set world offsets hc and hb; p1 and p2 lie on lines parallel to AB and AC at
    // those offsets, and the crossing of those lines is the result. Example: texture corners
    // (0,0), (1,0), (0,1) with world a, b, c at (0,0,0), (1,0,0), (0,1,0) map p = (0.25, 0.5) to
    // (0.25, 0.5, 0).
    const float hc = distanceToLine3D(b, a, c) * pAB / cAB;
    const float hb = distanceToLine3D(c, a, b) * pAC / bAC;
    const Ogre::Vector3 e1 = (b - a).normalisedCopy();
    const Ogre::Vector3 e2 = (c - a).normalisedCopy();
    const Ogre::Vector3 g1 = ((c - a) - ((c - a).dotProduct(e1)) * e1).normalisedCopy();
    const Ogre::Vector3 g2 = ((b - a) - ((b - a).dotProduct(e2)) * e2).normalisedCopy();
    const Ogre::Vector3 p1 = a + hc * g1;
    const Ogre::Vector3 p2 = a + hb * g2;
    const float e12 = e1.dotProduct(e2);
    // den is minus the squared sine of the angle between AB and AC, so nearly parallel edges fail.
    const float den = e12 * e12 - e1.dotProduct(e1) * e2.dotProduct(e2);
    if (std::fabs(den) < 0.001f)
        return false;
    const Ogre::Vector3 d = p2 - p1;
    const float s = (d.dotProduct(e2) * e12 - d.dotProduct(e1) * e2.dotProduct(e2)) / den;
    out = p1 + s * e1;
    return true;
}

bool Triangle::hasPoint(int index, const Ogre::Vector3& local) const
{
    // The box test comes first; a fill-mode triangle has a null box and so matches nothing.
    if (!localBox.contains(local))
        return false;
    // A corner matches by vertex index or by exact local position, so split vertices at the same
    // place still count.
    return index == ia || index == ib || index == ic || local == la || local == lb || local == lc;
}

bool Triangle::shareEdge(const Triangle* o) const
{
    // True when any two of the other triangle's corners are corners of this one.
    return (hasPoint(o->ic, o->lc) && hasPoint(o->ib, o->lb)) || (hasPoint(o->ic, o->lc) && hasPoint(o->ia, o->la)) ||
           (hasPoint(o->ia, o->la) && hasPoint(o->ib, o->lb));
}

void Triangle::addTexcoord(const Ogre::Vector2& ta_, const Ogre::Vector2& tb_, const Ogre::Vector2& tc_)
{
    ta = ta_;
    tb = tb_;
    tc = tc_;
}

void Triangle::scaleTexcoord(float factor)
{
    // All three light-map corners are scaled about the origin.
    ta *= factor;
    tb *= factor;
    tc *= factor;
}

} // namespace bake
