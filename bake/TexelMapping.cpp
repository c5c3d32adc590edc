/*
 * 2D geometry for matching light-map texels to triangles: point-to-line distances, circumcentres,
 * segment crossing tests, and getPointWithLightMap, which finds a surface point for a texel that
 * overlaps a triangle's light-map corners. Texture coordinates are scaled by 1000 before testing.
 * The overlap is reduced to a single texture-space point, which Triangle::getPointAtTexcoord turns
 * into the world position.
 */
#include "bake/TexelMapping.h"

#include "bake/BakeLog.h"
#include "bake/Triangle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bake {

namespace {

float cross2(const Ogre::Vector2& o, const Ogre::Vector2& d, const Ogre::Vector2& p)
{
    // Positive when p lies left of the direction o to d, negative when right, zero on the line.
    return (d.x - o.x) * (p.y - o.y) - (d.y - o.y) * (p.x - o.x);
}

int sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

} // namespace

float distanceToLine2D(const Ogre::Vector2& x, const Ogre::Vector2& y, const Ogre::Vector2& q)
{
    const Ogre::Vector2 d = x - y;
    const float len = d.length();
    // When x equals y there is no line, so the distance to y itself is returned.
    if (len <= 0)
        return (q - y).length();
    return std::fabs(d.crossProduct(q - y)) / len;
}

float distanceToLine3D(const Ogre::Vector3& x, const Ogre::Vector3& y, const Ogre::Vector3& q)
{
    const Ogre::Vector3 d = x - y;
    const float len = d.length();
    if (len <= 0)
        return (q - y).length();
    return d.crossProduct(q - y).length() / len;
}

bool getOriginPoint(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c, Ogre::Vector2& centre)
{
    const float d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    // Zero means the three points are collinear. Example: (0,0), (2,0), (0,2) give d = 8 and
    // centre (1,1).
    if (d == 0)
        return false;
    const float a2 = a.squaredLength(), b2 = b.squaredLength(), c2 = c.squaredLength();
    centre.x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    centre.y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    return true;
}

int lineSecIntersect(const LineSec& f, const LineSec& s)
{
    // Bounding-box rejection on each axis comes first.
    if (std::max(f.p0.x, f.p1.x) < std::min(s.p0.x, s.p1.x) || std::max(s.p0.x, s.p1.x) < std::min(f.p0.x, f.p1.x))
        return 0;
    if (std::max(f.p0.y, f.p1.y) < std::min(s.p0.y, s.p1.y) || std::max(s.p0.y, s.p1.y) < std::min(f.p0.y, f.p1.y))
        return 0;
    const int s0 = sign(cross2(f.p0, f.p1, s.p0)), s1 = sign(cross2(f.p0, f.p1, s.p1));
    const int f0 = sign(cross2(s.p0, s.p1, f.p0)), f1 = sign(cross2(s.p0, s.p1, f.p1));
    // Both ends of one segment strictly on the same side of the other means no contact.
    if ((s0 != 0 && s0 == s1) || (f0 != 0 && f0 == f1))
        return 0;
    if (s0 * s1 < 0 && f0 * f1 < 0)
        return 1;
    // All four signs zero means the segments share one line and, having passed the box test,
    // overlap.
    if (s0 == 0 && s1 == 0)
        return (f0 == 0 && f1 == 0) ? 3 : 0;
    return (f0 != 0 || f1 != 0) ? 2 : 0;
}

Ogre::Vector2 getLineSecIntersectPoint(const LineSec& f, const LineSec& s)
{
    const Ogre::Vector2 r = f.p1 - f.p0, q = s.p1 - s.p0;
    const float den = r.crossProduct(q);
    // Parallel segments have no single crossing, so the start of f is returned; u is not clamped
    // to the segment.
    if (den == 0)
        return f.p0;
    const float u = (s.p0 - f.p0).crossProduct(q) / den;
    return f.p0 + u * r;
}

bool getPointWithLightMap(const Ogre::Vector2& t, unsigned width, const Triangle& tri, Ogre::Vector3& out)
{
    if (width == 0)
        return false;
    // s is one texel edge in the same scaled units as the corners.
    const float s = 1000.0f / static_cast<float>(width);
    const Ogre::Vector2 P = t * 1000.0f;
    const Ogre::Vector2 a = tri.ta * 1000.0f, b = tri.tb * 1000.0f, c = tri.tc * 1000.0f;
    Ogre::Vector2 o;
    // Quick reject when the circumcentre lies farther than 2s + R from the texel centre, R being
    // half the root of the summed squared edge lengths; collinear corners skip this test.
    if (getOriginPoint(a, b, c, o)) {
        const float R = 0.5f * std::sqrt((a - b).squaredLength() + (b - c).squaredLength() + (c - a).squaredLength());
        if ((o - (P + Ogre::Vector2(s / 2, s / 2))).length() > 2 * s + R)
            return false;
    }
    // Only the texel's two edges leaving corner P are tested against the triangle's three edges;
    // crossings are averaged, and a collinear overlap counts as the texel edge's midpoint.
    const LineSec texelEdges[2] = {{P, P + Ogre::Vector2(s, 0)}, {P, P + Ogre::Vector2(0, s)}};
    const LineSec triEdges[3] = {{a, b}, {b, c}, {c, a}};
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    int count = 0;
    for (const LineSec& te : texelEdges)
        for (const LineSec& e : triEdges) {
            const int k = lineSecIntersect(te, e);
            if (k == 1 || k == 2) {
                sum += getLineSecIntersectPoint(te, e);
                ++count;
            } else if (k == 3) {
                sum += (te.p0 + te.p1) * 0.5f;
                ++count;
            }
        }
    Ogre::Vector2 q;
    if (count > 0) {
        q = sum / static_cast<float>(count) / 1000.0f;
    } else {
        // With no crossing the triangle may lie wholly inside the texel, so the corners inside the
        // square are averaged instead.
        for (const Ogre::Vector2& corner : {a, b, c})
            if (corner.x >= P.x && corner.x <= P.x + s && corner.y >= P.y && corner.y <= P.y + s) {
                sum += corner;
                ++count;
            }
        if (count == 0)
            return false;
        q = sum / static_cast<float>(count) / 1000.0f;
        // Fewer than three corners inside is logged but still used.
        if (count < 3)
            bakeLog("not all triangle points in pixel");
    }
    return tri.getPointAtTexcoord(q, out);
}

} // namespace bake
