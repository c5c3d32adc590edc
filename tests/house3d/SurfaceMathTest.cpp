// Object names split and parse the way the loaders rely on; the shared
// texture-coordinate rule runs left to right as seen from the normal, turns
// about the centre, and never yields NaN on a zero extent.
#include "house3d/ObjectName.h"
#include "house3d/SurfaceMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace HOUSE3D;

TEST(ObjectName, BuildsAndSplitsPathNames)
{
    EXPECT_EQ(ObjectName::panel(12, 1, 3), "0/wall/12/wallmesh/1/bgwallmesh/3");
    EXPECT_EQ(ObjectName::split(ObjectName::panel(12, 1, 3)),
              (std::vector<std::string>{"0", "wall", "12", "wallmesh", "1", "bgwallmesh", "3"}));
    EXPECT_EQ(ObjectName::edgeSubMesh(ObjectName::edgeMesh(3, 1), 2), "0/wall/3/edgemesh/1/edgesubmesh/2");
    EXPECT_EQ(ObjectName::floor(3), "0/room/3/groundmesh/0");
    EXPECT_EQ(ObjectName::ceiling(3), "0/room/3/roofmesh/0");
    EXPECT_EQ(ObjectName::split("0//a/"), (std::vector<std::string>{"0", "", "a", ""}));
    EXPECT_EQ(ObjectName::join({"0", "wall", "3", "edgemesh", "1", "x"}, 0, 5), "0/wall/3/edgemesh/1");
}

TEST(ObjectName, ReadsNumericPartsByLeadingDigits)
{
    const std::vector<std::pair<std::string, int>> cases{
        {"12", 12}, {"7abc", 7}, {"abc", 0}, {"", 0}, {"-4", -4}, {"99999999999", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ObjectName::toInt(text), value) << text;
}

TEST(SurfaceMath, TextureRunsLeftToRightAsSeenFromTheNormal)
{
    const Vec3 mn(0, 0, 0), mx(400, 280, 0);
    const TextureTransform plain;
    // Seen from +z, x grows to the right; seen from -z it grows to the left.
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 280, 0}, 0, mn, mx, {0, 0, 1}, plain).u, 0.0f);
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 280, 0}, 0, mn, mx, {0, 0, -1}, plain).u, 1.0f);
    // t runs from the top (v 0) to the bottom (v 1).
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 280, 0}, 0, mn, mx, {0, 0, 1}, plain).v, 0.0f);
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 0, 0}, 0, mn, mx, {0, 0, 1}, plain).v, 1.0f);
    // Along z: seen from -x, z grows to the right.
    const Vec3 zmx(0, 280, 400);
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 0, 0}, 2, mn, zmx, {-1, 0, 0}, plain).u, 0.0f);
    EXPECT_FLOAT_EQ(SurfaceMath::textureCoord({0, 0, 0}, 2, mn, zmx, {1, 0, 0}, plain).u, 1.0f);
}

TEST(SurfaceMath, RotationTurnsAboutTheCentre)
{
    const Vec3 mn(0, 0, 0), mx(100, 100, 0);
    TextureTransform turned;
    turned.rotation = 90;
    // s = 0.5, t = 0 (right middle): u = -t + 0.5, v = s + 0.5.
    const Vec2 uv = SurfaceMath::textureCoord({100, 50, 0}, 0, mn, mx, {0, 0, 1}, turned);
    EXPECT_NEAR(uv.u, 0.5f, 1e-6);
    EXPECT_NEAR(uv.v, 1.0f, 1e-6);
    EXPECT_NEAR(SurfaceMath::textureCoord({50, 50, 0}, 0, mn, mx, {0, 0, 1}, turned).u, 0.5f, 1e-6);
}

TEST(SurfaceMath, ZeroExtentGivesCoordinateZeroNotNaN)
{
    const Vec3 flat(0, 0, 0);
    const Vec2 lm = SurfaceMath::lightMapCoord({0, 0, 0}, 0, flat, flat);
    EXPECT_EQ(lm, (Vec2{0, 0}));
    const Vec2 uv = SurfaceMath::textureCoord({0, 0, 0}, 0, flat, flat, {0, 0, 1}, TextureTransform());
    EXPECT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
    EXPECT_EQ(SurfaceMath::ratio(5, 0), 0.0f);
}

TEST(SurfaceMath, DegenerateTrianglesFeedNoNormals)
{
    // One real triangle and one without area sharing vertex 0.
    const std::vector<Vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    Vec3 face;
    const auto normals = SurfaceMath::vertexNormals(p, {0, 1, 2, 0, 1, 3}, face);
    EXPECT_EQ(normals[0], Vec3(0, 0, 1));
    EXPECT_EQ(normals[3], Vec3(0, 0, 0));
    EXPECT_EQ(face, Vec3(0, 0, 1));
    EXPECT_EQ(SurfaceMath::wholeTriangles({0, 1, 2, 0, 1, 9, 3, 2}, 4), (std::vector<std::uint32_t>{0, 1, 2}));
}
