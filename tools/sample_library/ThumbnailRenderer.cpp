/*
 * Draws a flat-shaded preview of a model with a painter's algorithm. Each triangle of each part is
 * turned to a fixed oblique view, back faces are dropped, and each face is lit by one fixed light,
 * coloured by its part and cut into small pieces. The pieces are sorted from far to near and
 * filled in that order on a light background, scaled and centred to fill the square with an 8%
 * margin. Part m takes colours[m], or grey when colours is shorter than the list of parts.
 */
#include "tools/sample_library/ThumbnailRenderer.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace thumbnail_renderer {

namespace {

// One piece ready to draw: its 2D outline in y-down coordinates, its mean view depth and its lit
// colour.
struct Triangle
{
    QPolygonF points;
    float depth;
    QColor colour;
};

using Vec = std::array<float, 3>;

// Turns the model a little to the left about y, then tilts it towards the
// viewer: x right, y up, z towards the viewer.
Vec view(const Vec& p)
{
    // Yaws by -0.6 rad about y, then pitches by 0.45 rad about x.
    const float yaw = -0.6f, pitch = 0.45f;
    const float x1 = p[0] * std::cos(yaw) + p[2] * std::sin(yaw);
    const float z1 = -p[0] * std::sin(yaw) + p[2] * std::cos(yaw);
    const float y2 = p[1] * std::cos(pitch) - z1 * std::sin(pitch);
    const float z2 = p[1] * std::sin(pitch) + z1 * std::cos(pitch);
    return {x1, y2, z2};
}

// Splits a projected triangle at its longest edge until every edge is
// short: small pieces sort back to front correctly where large faces that
// touch or overlap (a door on a cabinet) would not.
void subdivide(const Vec& a, const Vec& b, const Vec& c, float limit, std::vector<std::array<Vec, 3>>& out)
{
    const auto len = [](const Vec& p, const Vec& q) {
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    const auto mid = [](const Vec& p, const Vec& q) {
        return Vec{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
    };
    const float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    // limit is in model units, measured before the model is scaled to the picture.
    if (std::max({ab, bc, ca}) <= limit) {
        out.push_back({a, b, c});
        return;
    }
    // Halves the longest edge at its midpoint, with ties going to ab and then bc; both halves keep
    // the original winding.
    if (ab >= bc && ab >= ca) {
        const Vec m = mid(a, b);
        subdivide(a, m, c, limit, out);
        subdivide(m, b, c, limit, out);
    } else if (bc >= ca) {
        const Vec m = mid(b, c);
        subdivide(a, b, m, limit, out);
        subdivide(a, m, c, limit, out);
    } else {
        const Vec m = mid(c, a);
        subdivide(a, b, m, limit, out);
        subdivide(m, b, c, limit, out);
    }
}

} // namespace

QImage render(const ModelGeometry& model, const std::vector<QColor>& colours, int size)
{
    // The light direction is normalised so that its dot product with a unit normal is a cosine.
    const Vec light = [] {
        const Vec l{-0.45f, 0.8f, 0.55f};
        const float n = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        return Vec{l[0] / n, l[1] / n, l[2] / n};
    }();
    std::vector<Triangle> triangles;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (std::size_t m = 0; m < model.parts().size(); ++m) {
        const ModelGeometry::Part& part = model.parts()[m];
        const QColor base = m < colours.size() ? colours[m] : QColor(180, 180, 180);
        // Indices are read in triples, and a trailing one or two are ignored.
        for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            const ModelGeometry::Vertex* v[3] = {&part.vertices[part.indices[i]], &part.vertices[part.indices[i + 1]],
                                                 &part.vertices[part.indices[i + 2]]};
            Vec q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = view(v[k]->p);
            // Back faces (seen from +z) are left out.
            const float area = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[2][0] - q[0][0]) * (q[1][1] - q[0][1]);
            // area is twice the signed projected area. With y up, a counter-clockwise triangle is
            // positive and faces the viewer, and degenerate triangles at 0 are dropped too.
            if (area <= 0)
                continue;
            // The face normal is the mean of its vertex normals and is not renormalised.
            Vec n{0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    n[c] += v[k]->n[c] / 3;
            // Brightness runs from 0.45 when unlit to 1.05 when facing the light. A channel of 200
            // at full light becomes 210, and ch clamps at 255.
            const float lit = 0.45f + 0.6f * std::max(0.f, n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
            const auto ch = [lit](int c) { return std::clamp(static_cast<int>(std::lround(c * lit)), 0, 255); };
            const QColor colour(ch(base.red()), ch(base.green()), ch(base.blue()));
            std::vector<std::array<Vec, 3>> pieces;
            subdivide(q[0], q[1], q[2], 4.f, pieces);
            for (const auto& piece : pieces) {
                Triangle t;
                t.colour = colour;
                t.depth = (piece[0][2] + piece[1][2] + piece[2][2]) / 3;
                for (const Vec& p : piece) {
                    // Qt's y axis runs down, so y is negated here and in the bounds.
                    t.points << QPointF(p[0], -p[1]);
                    minX = std::min(minX, p[0]);
                    maxX = std::max(maxX, p[0]);
                    minY = std::min(minY, -p[1]);
                    maxY = std::max(maxY, -p[1]);
                }
                triangles.push_back(std::move(t));
            }
        }
    }
    // Ascending depth draws the farthest pieces first, since z points toward the viewer; the
    // stable sort keeps submission order for equal depths.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.depth < b.depth; });

    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!triangles.empty()) {
        const float margin = size * 0.08f;
        // Fits the larger extent. At size 200 the margin is 16 and 168 pixels remain, so a model 2
        // wide and 1 tall gets a scale of 84. Extents below 1 count as 1.
        const float scale = std::min((size - 2 * margin) / std::max(1.f, maxX - minX),
                                     (size - 2 * margin) / std::max(1.f, maxY - minY));
        p.translate(size / 2.0, size / 2.0);
        p.scale(scale, scale);
        p.translate(-(minX + maxX) / 2.0, -(minY + maxY) / 2.0);
        for (const Triangle& t : triangles) {
            // A pen of 1/scale is one device pixel wide and matches the fill colour, covering the
            // anti-aliased seams between neighbouring pieces.
            p.setPen(QPen(t.colour, 1.0 / scale));
            p.setBrush(t.colour);
            p.drawPolygon(t.points);
        }
    }
    return image;
}

} // namespace thumbnail_renderer
