// Ray tests, texel-to-surface mapping, chart growth and projection, and the
// atlas packer.
#include "bake/EntParam.h"
#include "bake/PackNode.h"
#include "bake/Rectangle.h"
#include "bake/RectanglePacker.h"
#include "bake/SubSurface.h"
#include "bake/TexelMapping.h"
#include "bake/Triangle.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using bake::Triangle;
using Ogre::Vector2;
using Ogre::Vector3;

namespace {

// A triangle whose local and world corners are the same.
Triangle* tri(const Vector3& a, const Vector3& b, const Vector3& c, int ia, int ib, int ic,
              const Ogre::Quaternion& turn = Ogre::Quaternion::IDENTITY)
{
    // Only the first three corners are rotated by `turn`; the last three are passed through
    // unrotated.
    return new Triangle(turn * a, turn * b, turn * c, ia, ib, ic, a, b, c);
}

// The 12 triangles of a unit cube over 8 shared corners (bit 0 x, bit 1 y, bit 2 z), outward.
std::vector<Triangle*> cube(float size, const Ogre::Quaternion& turn = Ogre::Quaternion::IDENTITY)
{
    // Each row lists one face's four corner indices in winding order. The index bits pick the
    // coordinates: 6 = 0b110 is (0, size, size).
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [size](int k) { return Vector3((k & 1) ? size : 0, (k & 2) ? size : 0, (k & 4) ? size : 0); };
    std::vector<Triangle*> out;
    for (const auto& f : faces) {
        // Each face splits along its f[0]-f[2] diagonal into two triangles, giving 12 in all.
        out.push_back(tri(corner(f[0]), corner(f[1]), corner(f[2]), f[0], f[1], f[2], turn));
        out.push_back(tri(corner(f[0]), corner(f[2]), corner(f[3]), f[0], f[2], f[3], turn));
    }
    return out;
}

// Keeps the record alive beside the SubSurface, which is constructed with a reference to it.
struct Charted {
    bake::EntParam record;
    std::unique_ptr<bake::SubSurface> sub;
};

std::unique_ptr<Charted> chart(std::vector<Triangle*> work)
{
    auto c = std::make_unique<Charted>();
    // record is declared before sub, so it is constructed first and destroyed last, outliving the
    // SubSurface that refers to it.
    c->sub = std::make_unique<bake::SubSurface>(0, nullptr, c->record);
    c->sub->genLightMapCoordset(work);
    return c;
}

} // namespace

TEST(BakeTriangle, RaysHitFrontFacesOnlyEdgesIncluded)
{
    // (b-a) x (c-a) = (0,0,1) x (1,0,0) = (0,1,0), so the normal points along +y.
    const std::unique_ptr<Triangle> t(tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0, 1, 2)); // faces +y
    ASSERT_GT(t->getNormal().y, 0.99f);
    const auto down = t->intersectRay(Ogre::Ray({0.2f, 2, 0.2f}, {0, -1, 0}));
    EXPECT_TRUE(down.first);
    // The ray starts at y = 2 and heads straight down onto the plane y = 0, so the hit distance is
    // 2.
    EXPECT_FLOAT_EQ(down.second, 2.0f);
    EXPECT_FALSE(t->intersectRay(Ogre::Ray({0.2f, -2, 0.2f}, {0, 1, 0})).first) << "back face";
    // (0.5, 0.5) lies on the hypotenuse x + z = 1, so points on an edge count as hits.
    EXPECT_TRUE(t->intersectRay(Ogre::Ray({0.5f, 1, 0.5f}, {0, -1, 0})).first) << "on the edge";
    // (0.6, 0.6) has x + z = 1.2, which is outside.
    EXPECT_FALSE(t->intersectRay(Ogre::Ray({0.6f, 1, 0.6f}, {0, -1, 0})).first);
    // A ray leaving the surface from its front does not meet the triangle it starts on.
    EXPECT_FALSE(t->intersectRay(Ogre::Ray({0.2f, 0, 0.2f}, Vector3(0.3f, 1, 0.1f).normalisedCopy())).first);
    // A ray moving along x at height 1 never reaches the plane y = 0.
    EXPECT_FALSE(t->intersectRay(Ogre::Ray({0.2f, 1, 0.2f}, {1, 0, 0})).first) << "parallel";
}

TEST(BakeTriangle, TexelCoordinatesMapOntoTheSurface)
{
    // Light-map (u, v) = world (x, z) / 4 on a slanted triangle.
    Triangle t({0, 0, 0}, {4, 2, 0}, {0, 1, 4}, 0, 1, 2, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
    // Each world point is a + u*(4,2,0) + v*(0,1,4). For example, (0.25, 0.25) gives (1, 0.75, 1),
    // and (0.1, 0.6) gives (0.4, 0.8, 2.4).
    struct Case {
        Vector2 uv;
        Vector3 world;
    } cases[] = {{{0.25f, 0.25f}, {1, 0.75f, 1}}, {{0.5f, 0}, {2, 1, 0}}, {{0, 0.5f}, {0, 0.5f, 2}},
                 {{0.5f, 0.5f}, {2, 1.5f, 2}}, {{0.1f, 0.6f}, {0.4f, 0.8f, 2.4f}}};
    for (const Case& c : cases) {
        Vector3 p;
        ASSERT_TRUE(t.getPointAtTexcoord(c.uv, p)) << c.uv;
        // The 2e-3 tolerance allows for float rounding in the mapping.
        EXPECT_LT((p - c.world).length(), 2e-3f) << c.uv << " gave " << p;
    }
    bool onEdge = false;
    EXPECT_TRUE(t.pointInTri2D({0.2f, 0.2f}, onEdge));
    // (0.5, 0) lies on edge a-b. The test reports it as outside but sets onEdge.
    EXPECT_FALSE(t.pointInTri2D({0.5f, 0}, onEdge));
    EXPECT_TRUE(onEdge);
}

TEST(BakeTriangle, TexelOverlappingAnEdgeFindsAPointAndFarTexelsDoNot)
{
    // The texcoords are world x and z divided by 8, so the hypotenuse in the light map is u + v =
    // 1.
    Triangle t({0, 0, 0}, {8, 0, 0}, {0, 0, 8}, 0, 1, 2, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
    Vector3 p;
    // Texel corner just outside the hypotenuse, its square crossing it (width 16: edge 1/16).
    EXPECT_TRUE(bake::getPointWithLightMap({0.47f, 0.5f}, 16, t, p));
    // A point that is found must lie on the triangle's plane, y = 0.
    EXPECT_NEAR(p.y, 0, 1e-4);
    // (0.9, 0.9) is 0.8 beyond u + v = 1, far more than one 1/16 texel, so no point is found.
    EXPECT_FALSE(bake::getPointWithLightMap({0.9f, 0.9f}, 16, t, p));
    // As these cases fix them, the codes are: 1 for a crossing inside both segments, 2 when one
    // segment's end touches the other, 3 for overlapping collinear segments, and 0 for disjoint
    // parallel ones.
    EXPECT_EQ(bake::lineSecIntersect({{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}), 1);
    EXPECT_EQ(bake::lineSecIntersect({{0, 0}, {2, 0}}, {{1, 0}, {1, 2}}), 2);
    EXPECT_EQ(bake::lineSecIntersect({{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}), 3);
    EXPECT_EQ(bake::lineSecIntersect({{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}), 0);
}

// The texel pass passes over triangles whose light-map box lies away from
// the texel; thin, tiny and degenerate triangles, which the inside test's
// tolerance lets reach farther, are always tried. Every texel must take the
// same triangle and point as when every triangle is tried.
TEST(BakeTriangle, PassingOverFarTrianglesTakesTheSameTexelPoints)
{
    bake::EntParam record;
    bake::SubSurface sub(0, nullptr, record);
    std::vector<std::unique_ptr<Triangle>> own;
    // A fixed-seed linear congruential generator makes the triangle set identical on every run.
    // The top 24 bits divided by 2^24 give a float in [0, 1).
    unsigned seed = 12345;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    auto add = [&](Vector2 a, Vector2 b, Vector2 c) {
        // World corners are random points in [0, 100)^3. The test compares which triangle and
        // point are taken, not their positions.
        own.emplace_back(new Triangle(Vector3(unit(), unit(), unit()) * 100, Vector3(unit(), unit(), unit()) * 100,
                                      Vector3(unit(), unit(), unit()) * 100, 0, 1, 2, a, b, c));
        // sub.triangles only borrows these pointers; the triangles are owned by `own`.
        sub.triangles.push_back(own.back().get());
    };
    // On texel corners: the inside test takes the corners along the line's
    // extension, far outside the triangle's box.
    add({4 / 64.0f, 4 / 64.0f}, {5 / 64.0f, 5 / 64.0f}, {6 / 64.0f, 6 / 64.0f});
    add({4 / 64.0f, 60 / 64.0f}, {6 / 64.0f, 60 / 64.0f}, {8 / 64.0f, 60 / 64.0f});
    // A sliver whose third corner rises only 1e-8 off v = 0.
    add({4 / 64.0f, 0}, {40 / 64.0f, 0}, {22 / 64.0f, 1e-8f}); // a sliver, nearly a line
    for (int i = 0; i < 40; ++i) {
        const Vector2 a(unit(), unit());
        add(a, a + Vector2(unit(), unit()) * 0.3f, a + Vector2(unit(), -unit()) * 0.3f); // ordinary
        add(a, a + Vector2(0.4f, 0.001f * unit()), a + Vector2(0.2f, 0.0005f));          // thin sliver
        add(a, a + Vector2(0.002f, 0), a + Vector2(0, 0.002f));                          // tiny
        add(a, a + Vector2(0.1f, 0.1f), a + Vector2(0.2f, 0.2f));                        // degenerate
    }
    // Its hypotenuse u + v = 2.5 lies beyond every texel corner in [0, 1)^2, so every texel corner
    // falls inside this triangle.
    add({-0.5f, -0.5f}, {3, -0.5f}, {-0.5f, 3}); // reaching past the map
    const unsigned w = 64;
    sub.width = w;
    sub.height = static_cast<int>(w);
    struct Taken {
        const Triangle* tri;
        Vector3 point;
    };
    // Filled by the first pass, before beginLightMap, with the reference triangle and point of
    // each texel, indexed by row i and column j.
    std::vector<Taken> all(w * w, Taken{nullptr, Vector3::ZERO});
    for (unsigned i = 0; i < w; ++i)
        for (unsigned j = 0; j < w; ++j) {
            Taken& t = all[i * w + j];
            // Texel (j, i) is looked up at its corner (j/64, i/64), not at its centre.
            sub.findTexelPoint(Vector2(float(j) / w, float(i) / w), t.point, &t.tri);
        }
    // Every lookup is repeated after beginLightMap and must match the first pass exactly.
    ASSERT_TRUE(sub.beginLightMap(w));
    int found = 0;
    for (unsigned i = 0; i < w; ++i)
        for (unsigned j = 0; j < w; ++j) {
            Taken t{nullptr, Vector3::ZERO};
            sub.findTexelPoint(Vector2(float(j) / w, float(i) / w), t.point, &t.tri);
            ASSERT_EQ(t.tri, all[i * w + j].tri) << "texel " << j << ", " << i;
            if (t.tri) {
                ++found;
                // Points are compared exactly, with no tolerance: the same triangle must give
                // bit-identical results.
                ASSERT_EQ(t.point, all[i * w + j].point);
            }
        }
    // Makes sure the two passes do not agree merely because both found nothing.
    EXPECT_GT(found, int(w * w / 2));
    // Drops the borrowed pointers before `own`, which is declared after sub and so destroyed
    // first, deletes the triangles.
    sub.triangles.clear();
}

TEST(BakeCharts, QuadIsOneChartCubeIsSix)
{
    // Two triangles of a unit square on y = 0 that share the 0-2 diagonal.
    auto quad = chart({tri({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0, 1, 2), tri({0, 0, 0}, {1, 0, 1}, {1, 0, 0}, 0, 2, 3)});
    EXPECT_EQ(quad->sub->charts.size(), 1u);
    auto box = chart(cube(1));
    // One chart per cube face, each holding that face's two triangles.
    ASSERT_EQ(box->sub->charts.size(), 6u);
    for (const bake::Rectangle* r : box->sub->charts)
        EXPECT_EQ(r->triangles.size(), 2u);
}

TEST(BakeCharts, FoldsSplitAboveThirtyDegrees)
{
    struct Case {
        float degrees;
        size_t charts;
    } cases[] = {{20, 1}, {40, 2}};
    for (const Case& c : cases) {
        // At angle 0 the third corner (0, 0, -1) lies in the first triangle's plane. Raising it by
        // `a` tilts the second normal to (0, cos a, sin a), exactly `a` away from +y, so 20
        // degrees must merge and 40 must split.
        const float a = Ogre::Degree(c.degrees).valueRadians();
        // Two triangles sharing the edge 0-1 along x; the second turned up by the angle.
        auto folded = chart({tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0, 2, 1),
                             tri({0, 0, 0}, {1, 0, 0}, {0, std::sin(a), -std::cos(a)}, 0, 1, 3)});
        EXPECT_EQ(folded->sub->charts.size(), c.charts) << c.degrees;
    }
}

TEST(BakeCharts, TurnedModelChartsAsUnturned)
{
    auto plain = chart(cube(2));
    const Ogre::Quaternion quarter(Ogre::Degree(90), Vector3::UNIT_Y);
    const Ogre::Quaternion odd(Ogre::Degree(37), Vector3(1, 1, 0).normalisedCopy());
    for (const Ogre::Quaternion& turn : {quarter, odd}) {
        auto turned = chart(cube(2, turn));
        // Sizes must match face by face, so neither the order nor the size of the charts may
        // depend on the model's world orientation.
        ASSERT_EQ(turned->sub->charts.size(), plain->sub->charts.size());
        for (size_t i = 0; i < plain->sub->charts.size(); ++i) {
            EXPECT_EQ(turned->sub->charts[i]->width, plain->sub->charts[i]->width);
            EXPECT_EQ(turned->sub->charts[i]->height, plain->sub->charts[i]->height);
            // The three-texel border alone adds 6 to a chart's width, so anything above 6 shows
            // the face kept some area.
            EXPECT_GT(turned->sub->charts[i]->width, 6.0f) << "a face flattened to a line";
        }
    }
}

TEST(BakeCharts, MeasuringAddsAThreeTexelBorder)
{
    bake::Rectangle r(Vector3::UNIT_Z);
    r.addTriangle(new Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1, 2, Vector2(2, 5), Vector2(12, 5), Vector2(2, 9)));
    // The texcoords span u 2..12 and v 5..9. With 3 texels added on each side: width 10 + 6 = 16,
    // height 4 + 6 = 10, originU 2 - 3 = -1, originV 5 - 3 = 2.
    r.calcSize();
    EXPECT_EQ(r.width, 16.0f);
    EXPECT_EQ(r.height, 10.0f);
    EXPECT_EQ(r.originU, -1.0f);
    EXPECT_EQ(r.originV, 2.0f);
}

TEST(BakeCharts, AtlasGrowsAndKeepsTiesInOrder)
{
    // The legs are edge - 6, so with the 3-texel border on each side the chart measures exactly
    // edge by edge.
    auto square = [](float edge) {
        auto* r = new bake::Rectangle(Vector3::UNIT_Z);
        r->addTriangle(new Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1, 2, Vector2(0, 0), Vector2(edge - 6, 0),
                                    Vector2(0, edge - 6)));
        return r;
    };
    struct Case {
        int charts;
        float edge;
        unsigned atlas;
    } cases[] = {{1, 16, 16}, {2, 16, 32}, {4, 16, 32}, {5, 16, 64}, {3, 40, 128}};
    // One 16 fits in 16, and two or four fit in 32. Five need 64. Three 40s need 128, because 64
    // fits only one 40-wide chart per side.
    for (const Case& c : cases) {
        std::vector<bake::Rectangle*> charts;
        for (int i = 0; i < c.charts; ++i)
            charts.push_back(square(c.edge));
        bake::RectanglePacker packer(charts);
        // The constructor's ordering must keep charts of equal area in their input order.
        EXPECT_EQ(packer.charts, charts) << "equal areas keep their order";
        unsigned w = 0, h = 0;
        ASSERT_TRUE(packer.pack(w, h));
        EXPECT_EQ(w, c.atlas) << c.charts << " charts of " << c.edge;
        EXPECT_EQ(h, c.atlas);
        // After packing, every triangle's light-map coordinates lie within [0, 1] of the atlas.
        for (const Triangle* t : packer.triangles)
            for (const Vector2* uv : {&t->ta, &t->tb, &t->tc}) {
                EXPECT_GE(uv->x, 0.0f);
                EXPECT_LE(uv->x, 1.0f);
                EXPECT_GE(uv->y, 0.0f);
                EXPECT_LE(uv->y, 1.0f);
            }
        for (bake::Rectangle* r : charts)
            delete r;
    }
}

TEST(BakeCharts, ChartsThatNeverFitAreRefused)
{
    std::vector<bake::Rectangle*> charts;
    // Each chart is at least 6 x 6 texels from its border alone. 30000 x 36 = 1,080,000, which
    // exceeds the 1,048,576 texels of a 1024 x 1024 atlas.
    for (int i = 0; i < 30000; ++i) {
        auto* r = new bake::Rectangle(Vector3::UNIT_Z);
        r->addTriangle(new Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1, 2, Vector2(0, 0), Vector2(0.1f, 0),
                                    Vector2(0, 0.1f)));
        charts.push_back(r);
    }
    bake::RectanglePacker packer(charts);
    unsigned w = 0, h = 0;
    EXPECT_FALSE(packer.pack(w, h)) << "borders alone overflow 1024 x 1024";
    for (bake::Rectangle* r : charts)
        delete r;
}
