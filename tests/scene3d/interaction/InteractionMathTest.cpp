#include "scene3d/interaction/InteractionMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace interaction;

namespace {

void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Ray rayThrough(const Vector3& origin, const Vector3& target)
{
    return {origin, (target - origin).normalisedCopy()};
}

} // namespace

TEST(CameraMath, OrbitTurnsAboutThePivotKeepingHeightAndDistance)
{
    const Vector3 pivot(100, 0, 100), eye(200, 50, 100);
    // 90 pixels turn by half a radian.
    const Vector3 e = orbitPosition(eye, pivot, 90);
    EXPECT_NEAR(e.x, 100 + 100 * std::cos(0.5f), 1e-3);
    EXPECT_NEAR(e.z, 100 + 100 * std::sin(0.5f), 1e-3);
    EXPECT_EQ(e.y, 50);
    expectNear(orbitPosition(eye, pivot, 0), eye);
}

TEST(CameraMath, SpeedFactorsAreHeld)
{
    EXPECT_FLOAT_EQ(tiltFactor(425, 850, 1), 0.5f);
    EXPECT_FLOAT_EQ(tiltFactor(10, 850, 1), 0.05f);
    EXPECT_FLOAT_EQ(tiltFactor(5000, 850, 1), 1.0f);
    // Top view pan speed: the field of view held in [61, 159].
    const struct { float fov, e; } rows[] = {{179, 0.99f}, {160, 1.0f}, {110, 0.5f}, {60, 0.0f}, {3, 0.01f}};
    for (const auto& r : rows)
        EXPECT_NEAR(topPanFactor(r.fov), r.e, 1e-5) << r.fov;
    EXPECT_FLOAT_EQ(panFactor(0.01f, 1), 0.05f);
    EXPECT_FLOAT_EQ(panFactor(3, 1), 1.0f);
}

TEST(CameraMath, TiltAboveEightyDegreesIsRefused)
{
    const Vector3 pivot(0, 0, 0);
    EXPECT_TRUE(tiltKept({100, 0, 0}, pivot));
    EXPECT_TRUE(tiltKept({100, 100, 0}, pivot)); // 45
    EXPECT_FALSE(tiltKept({10, 100, 0}, pivot)); // about 84
    EXPECT_FALSE(tiltKept({10, -100, 0}, pivot)); // below as well
    EXPECT_NEAR(elevationDegrees({0, 5, 0}), 90, 1e-3);
    EXPECT_EQ(elevationDegrees({0, 0, 0}), 0);
}

TEST(CameraMath, ZoomRules)
{
    const Vector3 lo(0, 0, 0), hi(1000, 300, 1000), pivot(500, 150, 500);
    const struct {
        const char* what;
        Vector3 from, to;
        int units;
        bool kept;
    } rows[] = {
        {"in, short of the pivot", {500, 150, 800}, {500, 150, 600}, -200, true},
        {"in, past the pivot", {500, 150, 600}, {500, 150, 400}, -240, false},
        {"out, 2000 outside is allowed", {500, 150, 2900}, {500, 150, 3000}, 100, true},
        {"out, beyond 2000", {500, 150, 2950}, {500, 150, 3001}, 100, false},
        {"in from outside, entering", {500, 150, 1100}, {500, 150, 900}, -200, true},
        {"in from outside, still outside", {500, 150, 1300}, {500, 150, 1100}, -200, true},
        {"in, jumping over the house", {500, 150, -100}, {500, 150, 1100}, -1200, false},
        {"in, leaving the range from inside", {500, 150, 900}, {500, 150, 1100}, -200, false},
    };
    for (const auto& r : rows) {
        const Vector3 p = r.what == std::string("in, jumping over the house") ? Vector3(2000, 150, 2000) : pivot;
        EXPECT_EQ(zoomKept(r.from, r.to, p, lo, hi, r.units), r.kept) << r.what;
    }
    EXPECT_EQ(zoomUnits(120), 240);
    EXPECT_EQ(zoomUnits(-3), -6);
}

TEST(CameraMath, TopFieldOfView)
{
    EXPECT_FLOAT_EQ(topFovAfterWheel(160, 3), 160); // under 4: nothing
    EXPECT_FLOAT_EQ(topFovAfterWheel(160, 120), 157.75f);
    EXPECT_FLOAT_EQ(topFovAfterWheel(160, -120), 162.25f);
    EXPECT_FLOAT_EQ(topFovAfterWheel(4, 120), 3);
    EXPECT_FLOAT_EQ(topFovAfterWheel(178, -120), 179);
    EXPECT_FLOAT_EQ(topFovAfterDrag(100, 40), 103);
    EXPECT_FLOAT_EQ(topFovAfterDrag(5, -100), 3);
    // The ortho window follows the field of view, so narrowing it zooms in.
    EXPECT_NEAR(orthoWindowHeight(100, 3.1415926f / 2), 200, 1e-3);
    EXPECT_LT(orthoWindowHeight(100, 40 * 3.1415926f / 180), orthoWindowHeight(100, 160 * 3.1415926f / 180));
}

TEST(CameraMath, ViewModePoses)
{
    const Vector3 lo(-100, 0, -200), hi(900, 300, 600);
    expectNear(freeViewPosition(lo, hi), {2100, 1700, 200});
    expectNear(topViewPosition(lo, hi), {400, 500, 200});
    expectNear(topViewTarget(lo, hi), {400, 300, 200});
    expectNear(roamStartPosition(lo), {-100, 103.125f, -200});
    expectNear(roamStartTarget(lo, hi), {400, 103.125f, 200});
    EXPECT_FLOAT_EQ(pivotApproachDistance(2000, {100, 250, 80}), 550);
    EXPECT_FLOAT_EQ(pivotApproachDistance(400, {100, 250, 80}), 400);
}

TEST(CameraMath, RoamLookTurnsAThirdOfThePixels)
{
    LookTurn t;
    EXPECT_FALSE(roamLookTurn(50, 50, 50, 50, t));
    ASSERT_TRUE(roamLookTurn(52, 49, 50, 50, t)); // 1-2 px: moved, no turn
    EXPECT_EQ(t.a, 0);
    EXPECT_EQ(t.b, 0);
    ASSERT_TRUE(roamLookTurn(80, 20, 50, 50, t));
    EXPECT_EQ(t.a, -10);
    EXPECT_EQ(t.b, 10);
}

TEST(CameraMath, CarryKeepsTheModelsOffsetToTheCamera)
{
    const Vector3 before(0, 200, 500), after(30, 210, 480), model(0, 10, 100);
    expectNear(carriedPosition(after, before, model), {30, 10, 80});
    expectNear(carriedRaisedPosition(after, before, model), {30, 20, 100});
}

TEST(RayMath, PlanePointsAheadOnly)
{
    Vector3 p(7, 7, 7);
    // Down onto the floor.
    ASSERT_TRUE(rayHeightPoint({{0, 100, 0}, Vector3(1, -1, 0).normalisedCopy()}, 0, p));
    expectNear(p, {100, 0, 0});
    const Vector3 untouched(7, 7, 7);
    p = untouched;
    // Parallel to the floor: no point, nothing written.
    EXPECT_FALSE(rayHeightPoint({{0, 100, 0}, {1, 0, 0}}, 0, p));
    expectNear(p, untouched);
    // Cursor above the horizon: the floor lies behind the camera.
    EXPECT_FALSE(rayHeightPoint({{0, 100, 0}, Vector3(1, 1, 0).normalisedCopy()}, 0, p));
    expectNear(p, untouched);
    // Looking straight down has no horizontal part.
    Vector3 n;
    EXPECT_FALSE(horizontalNormal({0, -1, 0}, n));
    ASSERT_TRUE(horizontalNormal({3, -5, 4}, n));
    expectNear(n, {0.6f, 0, 0.8f});
}

TEST(RayMath, PickOffsets)
{
    const Vector3 eye(0, 200, 0), model(100, 0, 0);
    const Ray ray = rayThrough(eye, {120, 0, 0});
    const PickOffsets o = pickOffsets(ray, model, Vector3(1, -1, 0).normalisedCopy());
    expectNear(o.horizontal, {-20, 0, 0});
    EXPECT_NEAR(o.distance, std::sqrt(120.f * 120 + 200 * 200), 1e-3);
    // Upright plane x = 100: the ray meets it at y = 200 - 200 * 100 / 120.
    expectNear(o.vertical, {0, -(200 - 200 * 100.f / 120), 0});

    // A ray that never meets the model's height ahead: offset 0, distance |p - o|.
    const PickOffsets level = pickOffsets({eye, {1, 0, 0}}, {100, 0, 0}, {1, 0, 0});
    expectNear(level.horizontal, {0, 0, 0});
    EXPECT_NEAR(level.distance, (Vector3(100, 0, 0) - eye).length(), 1e-3);
    // Top view: straight down, no vertical offset.
    const PickOffsets top = pickOffsets({{100, 500, 0}, {0, -1, 0}}, {100, 0, 0}, {0, -1, 0});
    expectNear(top.vertical, {0, 0, 0});
    EXPECT_NEAR(top.distance, 500, 1e-3);
}

TEST(RayMath, HorizontalDragOffsetShrinksTowardsTheCamera)
{
    const Vector3 eye(0, 200, 0), model(100, 0, 0), offset(-20, 0, 0);
    const float pickDistance = (Vector3(120, 0, 0) - eye).length();
    Vector3 at;
    // Away from the camera: the whole offset.
    ASSERT_TRUE(horizontalDragPosition(rayThrough(eye, {300, 0, 0}), model, offset, pickDistance, at));
    expectNear(at, {280, 0, 0});
    // Nearer: the offset shrinks with the distance.
    ASSERT_TRUE(horizontalDragPosition(rayThrough(eye, {0, 0, 60}), model, offset, pickDistance, at));
    const float r = (Vector3(0, 0, 60) - eye).length() / pickDistance;
    expectNear(at, {-20 * r, 0, 60});
    // Far out: clamped to the drag square.
    ASSERT_TRUE(horizontalDragPosition(rayThrough(eye, {9000, 0, -9000}), model, {}, pickDistance, at));
    expectNear(at, {3000, 0, -3000});
    // No floor point ahead: the model stays.
    const Vector3 before(1, 2, 3);
    at = before;
    EXPECT_FALSE(horizontalDragPosition({eye, {1, 0, 0}}, model, offset, pickDistance, at));
    EXPECT_FALSE(horizontalDragPosition({eye, Vector3(1, 1, 0).normalisedCopy()}, model, offset, pickDistance, at));
    expectNear(at, before);
    // A zero pick distance gives no NaN.
    ASSERT_TRUE(horizontalDragPosition(rayThrough(eye, {50, 0, 0}), model, offset, 0, at));
    expectNear(at, {30, 0, 0});
}

TEST(RayMath, VerticalDragAndPlacing)
{
    const Vector3 eye(0, 100, 0), model(200, 0, 0);
    Vector3 at;
    ASSERT_TRUE(verticalDragPosition(rayThrough(eye, {200, 50, 0}), model, {0, -5, 0}, {1, 0, 0}, at));
    expectNear(at, {200, 45, 0});
    // From straight above there is no upright plane facing the camera.
    EXPECT_FALSE(verticalDragPosition({{200, 500, 0}, {0, -1, 0}}, model, {}, {0, -1, 0}, at));

    // A box whose centre is 50 above its origin and 100 high rests at height 1.
    ASSERT_TRUE(placingPosition(rayThrough({0, 501, 0}, {100, 1, 100}), {0, 50, 0}, {60, 100, 60}, at));
    expectNear(at, {100, 1, 100});
    ASSERT_TRUE(placingPosition(rayThrough({0, 501, 0}, {50000, 1, -50000}), {0, 50, 0}, {60, 100, 60}, at));
    expectNear(at, {3000, 1, -3000});
    EXPECT_FALSE(placingPosition({{0, 501, 0}, {0, 0, 1}}, {0, 50, 0}, {60, 100, 60}, at));
}

TEST(MarkerAndShadow, MarkerScaleAndShadowRule)
{
    EXPECT_FLOAT_EQ(markerScale({0, 0, 300}, {0, 0, 0}, 1.5f), 3);
    EXPECT_FLOAT_EQ(markerScale({0, 0, 80}, {0, 0, 0}, 1.5f), 1.5f); // near: keeps its scale
    EXPECT_FLOAT_EQ(markerScale({0, 0, 100}, {0, 0, 0}, 2), 2);

    EXPECT_TRUE(shadowHidden(1.0f, 0));    // on the floor
    EXPECT_TRUE(shadowHidden(1.0f, 0.5f));
    EXPECT_FALSE(shadowHidden(1.0f, 1.0f)); // raised by the show distance
    EXPECT_FALSE(shadowHidden(1.0f, -5));  // below the floor plane as well

    const auto q = shadowQuad({-10, 40, -20}, {30, 90, 50});
    expectNear(q[0].position, {30, 0.1f, 50});
    expectNear(q[1].position, {30, 0.1f, -20});
    expectNear(q[2].position, {-10, 0.1f, -20});
    expectNear(q[3].position, {-10, 0.1f, 50});
    EXPECT_EQ(q[0].u, 1);
    EXPECT_EQ(q[0].v, 1);
    EXPECT_EQ(q[1].v, 0);
    EXPECT_EQ(q[3].u, 0);
    EXPECT_EQ(q[3].v, 1);
}
