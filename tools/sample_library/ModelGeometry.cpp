/*
 * Builds the triangle lists behind ModelGeometry. box and frustum convert sizes in metres to scene
 * units and append vertices and indices to the part of the given material, with quad doing the
 * work for each box face. part() grows the per-material list on demand, so material indices need
 * not be used in order. bounds() scans every vertex of every part, and settle() uses it to move
 * the finished model so that its lowest point is at y = 0 and it is centred on x and z, so settle
 * belongs after all shapes have been added.
 */
#include "tools/sample_library/ModelGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec = std::array<float, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero-length vector becomes +y instead of a NaN-filled one, so a degenerate face still gets a
// finite normal.
Vec normalised(const Vec& v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? Vec{v[0] / l, v[1] / l, v[2] / l} : Vec{0, 1, 0};
}

// Metres to scene units: for example 0.8 m becomes 0.8 × 62.5 = 50 units.
Vec scaled(float x, float y, float z)
{
    const float k = ModelGeometry::kUnitsPerMetre;
    return {x * k, y * k, z * k};
}

} // namespace

// Asking for material 3 on an empty model creates parts 0 to 3, with the first three left empty. A
// later call with a higher index can resize parts_, so a reference returned earlier must not be
// kept across such a call.
ModelGeometry::Part& ModelGeometry::part(int material)
{
    if (material >= static_cast<int>(parts_.size()))
        parts_.resize(static_cast<std::size_t>(material) + 1);
    return parts_[static_cast<std::size_t>(material)];
}

// A planar quad a-b-c-d (counter-clockwise from outside); texture
// coordinates follow the quad's own two edge directions, in metres.
void ModelGeometry::quad(int material, const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    Part& p = part(material);
    // The normal is (b−a)×(d−a), which points outward when a-b-c-d runs counter-clockwise seen
    // from outside. u lies along the first edge, and v = n×u completes an orthonormal frame in the
    // face's plane.
    const Vec n = normalised(cross(sub(b, a), sub(d, a)));
    const Vec u = normalised(sub(b, a));
    const Vec v = normalised(cross(n, u));
    // Projects each corner's offset from a onto u and v and divides by units per metre, giving one
    // texture repeat per metre. For example, a corner 62.5 units along u gets u = 1. The v
    // coordinate is negated, so texture v runs against the frame's v axis.
    const auto uv = [&](const Vec& q) {
        const Vec r = sub(q, a);
        return std::array<float, 2>{(r[0] * u[0] + r[1] * u[1] + r[2] * u[2]) / kUnitsPerMetre,
                                    -(r[0] * v[0] + r[1] * v[1] + r[2] * v[2]) / kUnitsPerMetre};
    };
    // Indices address the part's whole vertex list, so this quad's indices must start after the
    // vertices already present.
    const auto base = static_cast<unsigned>(p.vertices.size());
    for (const Vec* q : {&a, &b, &c, &d})
        p.vertices.push_back({*q, n, uv(*q)});
    // The two triangles 0-1-2 and 0-2-3 keep the quad's counter-clockwise winding.
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
        p.indices.push_back(base + i);
}

// In each corner name pXYZ, the digits say whether x, y and z take their 0 or 1 value. Every face
// gets its own four vertices, so each box adds 24 vertices and 36 indices.
void ModelGeometry::box(int m, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const Vec p000 = scaled(x0, y0, z0), p100 = scaled(x1, y0, z0), p010 = scaled(x0, y1, z0),
              p110 = scaled(x1, y1, z0), p001 = scaled(x0, y0, z1), p101 = scaled(x1, y0, z1),
              p011 = scaled(x0, y1, z1), p111 = scaled(x1, y1, z1);
    quad(m, p001, p101, p111, p011); // front (+z)
    quad(m, p100, p000, p010, p110); // back
    quad(m, p101, p100, p110, p111); // right (+x)
    quad(m, p000, p001, p011, p010); // left
    quad(m, p011, p111, p110, p010); // top
    quad(m, p000, p100, p101, p001); // bottom
}

void ModelGeometry::frustum(int m, float cx, float y0, float cz, float rb, float rt, float h, int segments,
                            bool caps)
{
    Part& p = part(m);
    const float k = kUnitsPerMetre;
    const float pi2 = 6.2831853f;
    // Radius lost per unit of height, used as the y part of the side normal before normalising. A
    // shape narrowing upward therefore gets normals tilted up: rb 0.24, rt 0.15 and h 0.3 give a
    // slope of 0.3.
    const float slope = (rb - rt) / h;
    // u is measured along the wider rim, so one full turn spans that rim's length in metres.
    const float circumference = pi2 * std::max(rb, rt);
    // Side: one ring of vertices at the bottom and one at the top, the seam doubled.
    const auto base = static_cast<unsigned>(p.vertices.size());
    // The loop makes segments + 1 columns. The last column sits where the first does but has u =
    // circumference, so the texture does not jump back to 0 across the seam.
    for (int i = 0; i <= segments; ++i) {
        const float a = pi2 * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const Vec n = normalised({c, slope, s});
        const float u = circumference * static_cast<float>(i) / static_cast<float>(segments);
        p.vertices.push_back({{(cx + rb * c) * k, y0 * k, (cz + rb * s) * k}, n, {u, 0.f}});
        // The top ring's v is −h, matching the negated v that quad uses.
        p.vertices.push_back({{(cx + rt * c) * k, (y0 + h) * k, (cz + rt * s) * k}, n, {u, -h}});
    }
    for (int i = 0; i < segments; ++i) {
        // b0 and t0 are the bottom and top vertices of column i, and b1 and t1 those of column i +
        // 1. Each segment becomes the triangles b0-t1-b1 and b0-t0-t1.
        const unsigned b0 = base + 2 * static_cast<unsigned>(i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        for (unsigned idx : {b0, t1, b1, b0, t0, t1})
            p.indices.push_back(idx);
    }
    if (!caps)
        return;
    // Pass 0 builds the bottom cap and pass 1 the top. A zero radius, such as a cone's point, gets
    // no cap.
    for (int top = 0; top < 2; ++top) {
        const float r = top ? rt : rb;
        if (r <= 0)
            continue;
        const float y = (top ? y0 + h : y0) * k;
        const Vec n{0, top ? 1.f : -1.f, 0};
        const auto centre = static_cast<unsigned>(p.vertices.size());
        p.vertices.push_back({{cx * k, y, cz * k}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            const float a = pi2 * static_cast<float>(i) / static_cast<float>(segments);
            // Rim texture coordinates are the rim point's offset from the axis in metres.
            p.vertices.push_back({{(cx + r * std::cos(a)) * k, y, (cz + r * std::sin(a)) * k},
                                  n,
                                  {r * std::cos(a), r * std::sin(a)}});
        }
        for (int i = 0; i < segments; ++i) {
            const unsigned a = centre + 1 + static_cast<unsigned>(i), b = a + 1;
            // The winding is reversed for the top cap so that both caps face outward, up for the
            // top and down for the bottom.
            if (top) {
                for (unsigned idx : {centre, b, a})
                    p.indices.push_back(idx);
            } else {
                for (unsigned idx : {centre, a, b})
                    p.indices.push_back(idx);
            }
        }
    }
}

void ModelGeometry::bounds(Vec& lo, Vec& hi) const
{
    // The first vertex seeds lo and hi through the any flag. With no vertices at all, both stay at
    // zero.
    bool any = false;
    lo = hi = Vec{0, 0, 0};
    for (const Part& p : parts_)
        for (const Vertex& v : p.vertices) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = any ? std::min(lo[i], v.p[i]) : v.p[i];
                hi[i] = any ? std::max(hi[i], v.p[i]) : v.p[i];
            }
            any = true;
        }
}

void ModelGeometry::settle()
{
    Vec lo, hi;
    bounds(lo, hi);
    // x and z move so that the middle of the bounds lands on 0, and y moves so that the lowest
    // point lands on 0. For example, x from −1 to 3 gives a shift of −1.
    const Vec shift{-(lo[0] + hi[0]) / 2, -lo[1], -(lo[2] + hi[2]) / 2};
    for (Part& p : parts_)
        for (Vertex& v : p.vertices)
            for (int i = 0; i < 3; ++i)
                v.p[i] += shift[i];
}
