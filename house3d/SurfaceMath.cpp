/*
 * Computes a house surface's per-vertex data. wholeTriangles filters the indices first;
 * vertexNormals and bounds use the result. Both coordinate sets then place each vertex within the
 * bounding box by mode.
 */
#include "house3d/SurfaceMath.h"

#include <cmath>

namespace HOUSE3D::SurfaceMath {

float ratio(float num, float den)
{
    if (den == 0.0f)
        return 0.0f;
    // A non-finite quotient also gives 0.
    const float r = num / den;
    return std::isfinite(r) ? r : 0.0f;
}

std::vector<std::uint32_t> wholeTriangles(const std::vector<std::uint32_t>& indices, size_t vertexCount)
{
    std::vector<std::uint32_t> out;
    out.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Indices {0, 1, 2, 5, 1, 2, 3} with 4 vertices give {0, 1, 2}: the triangle with 5 is
        // dropped, the lone 3 cut off.
        if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount)
            continue;
        out.insert(out.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    return out;
}

std::vector<Vec3> vertexNormals(const std::vector<Vec3>& p, const std::vector<std::uint32_t>& idx,
                                Vec3& faceNormal)
{
    std::vector<Vec3> normals(p.size());
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // idx is not checked here; it must come from wholeTriangles for these positions.
        const Vec3& p0 = p[idx[t]];
        const Vec3& p1 = p[idx[t + 1]];
        const Vec3& p2 = p[idx[t + 2]];
        const Vec3 n = (p1 - p0).cross(p2 - p1).normalisedOrZero();
        normals[idx[t]] += n;
        normals[idx[t + 1]] += n;
        normals[idx[t + 2]] += n;
    }
    Vec3 sum;
    for (Vec3& n : normals) {
        // A vertex that no triangle uses keeps a zero normal and adds nothing to the face normal.
        n = n.normalisedOrZero();
        sum += n;
    }
    faceNormal = sum.normalisedOrZero();
    return normals;
}

void bounds(const std::vector<Vec3>& p, Vec3& mn, Vec3& mx)
{
    if (p.empty())
        return;
    mn = mx = p.front();
    for (const Vec3& v : p) {
        mn.x = std::min(mn.x, v.x);
        mn.y = std::min(mn.y, v.y);
        mn.z = std::min(mn.z, v.z);
        mx.x = std::max(mx.x, v.x);
        mx.y = std::max(mx.y, v.y);
        mx.z = std::max(mx.z, v.z);
    }
}

Vec2 textureCoord(const Vec3& p, int mode, const Vec3& mn, const Vec3& mx, const Vec3& n,
                  const TextureTransform& tt)
{
    const Vec3 e = mx - mn;
    double s = 0, t = 0;
    if (mode == 1) {
        s = ratio(p.x - mn.x, e.x) - 0.5;
        t = ratio(std::fabs(p.z - mx.z), e.z) - 0.5;
    } else if (mode == 2) {
        s = (-n.x * e.z > 0 ? ratio(p.z - mn.z, e.z) : ratio(std::fabs(p.z - mx.z), e.z)) - 0.5;
        t = ratio(std::fabs(p.y - mx.y), e.y) - 0.5;
    } else {
        s = (n.z * e.x > 0 ? ratio(p.x - mn.x, e.x) : ratio(std::fabs(p.x - mx.x), e.x)) - 0.5;
        t = ratio(std::fabs(p.y - mx.y), e.y) - 0.5;
    }
    const double a = tt.rotation / 180.0 * 3.14159265;
    const double c = std::cos(a), sn = std::sin(a);
    // (s, t) turn about the centre, + 0.5 returns to 0..1, and the offset is added before the
    // repeat scales. Example: s = 0.5, t = 0, rotation 90, repeat 2 give about (1, 2).
    const double u = (s * c - t * sn + 0.5 + tt.uOffset) * tt.uRepeat;
    const double v = (s * sn + t * c + 0.5 + tt.vOffset) * tt.vRepeat;
    return {static_cast<float>(u), static_cast<float>(v)};
}

Vec2 lightMapCoord(const Vec3& p, int mode, const Vec3& mn, const Vec3& mx)
{
    const Vec3 e = mx - mn;
    // Unlike set 0 there is no mirroring or transform: coordinates run from the box's min x or z
    // and from its max y or z.
    if (mode == 1)
        return {ratio(p.x - mn.x, e.x), ratio(std::fabs(p.z - mx.z), e.z)};
    if (mode == 2)
        return {ratio(p.z - mn.z, e.z), ratio(std::fabs(p.y - mx.y), e.y)};
    return {ratio(p.x - mn.x, e.x), ratio(std::fabs(p.y - mx.y), e.y)};
}

} // namespace HOUSE3D::SurfaceMath
