/*
 * Holds the camera and model-dragging math behind the 3D view's handlers: orbit, tilt and pan
 * factors, zoom limits, the top view's field of view and start positions taken from the scene
 * bounds. It also does the ray-plane picking that drags and places models. Functions with an
 * output parameter return false and leave it untouched when a ray misses or a result is not
 * finite.
 */
#include "scene3d/interaction/InteractionMath.h"

#include <algorithm>
#include <cmath>

namespace interaction {

namespace {

constexpr float kPi = 3.1415926f;

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float clampDrag(float v)
{
    return std::clamp(v, -kDragLimit, kDragLimit);
}

} // namespace

Vector3 orbitPosition(const Vector3& eye, const Vector3& pivot, int dx)
{
    // The eye turns about the pivot's vertical axis by dx/180 radians, so dx 90 turns 0.5 rad; its
    // height is kept.
    const float a = 2.0f * static_cast<float>(dx) / 360.0f;
    const float ex = eye.x - pivot.x, ez = eye.z - pivot.z;
    return {pivot.x + ex * std::cos(a) - ez * std::sin(a), eye.y, pivot.z + ex * std::sin(a) + ez * std::cos(a)};
}

float tiltFactor(float distance, float referenceDistance, float tiltSpeed)
{
    // Example: distance 500, reference 1000 and speed 0.5 give 0.25. A reference that is not
    // positive gives full speed.
    const float e = referenceDistance > 0 ? distance / referenceDistance * tiltSpeed : 1.0f;
    return std::isfinite(e) ? std::clamp(e, 0.05f, 1.0f) : 1.0f;
}

float topPanFactor(float fovDegrees)
{
    // The fov is pulled into (60, 160) first: 90 gives 0.3, 200 gives 0.99 and 30 gives 0.01.
    float f = fovDegrees;
    if (f > 160)
        f = 159;
    if (f < 60)
        f = 61;
    return (f - 60) / 100;
}

float panFactor(float base, float panSpeed)
{
    const float g = panSpeed * base;
    return std::isfinite(g) ? std::clamp(g, 0.05f, 1.0f) : 1.0f;
}

float elevationDegrees(const Vector3& offset)
{
    const float len = offset.length();
    if (len <= 0)
        return 0;
    // min keeps asin's argument at most 1 despite rounding; offset (0,1,1) gives 45 degrees.
    return std::asin(std::min(1.0f, std::fabs(offset.y) / len)) * 180.0f / kPi;
}

bool tiltKept(const Vector3& eye, const Vector3& pivot)
{
    return elevationDegrees(eye - pivot) <= 80.0f;
}

int zoomUnits(int steps)
{
    return static_cast<int>(2.0 * steps);
}

bool zoomKept(const Vector3& from, const Vector3& to, const Vector3& pivot, const Vector3& boundsMin,
              const Vector3& boundsMax, int units)
{
    const float o[3] = {from.x, from.y, from.z}, n[3] = {to.x, to.y, to.z}, p[3] = {pivot.x, pivot.y, pivot.z};
    const float lo[3] = {boundsMin.x, boundsMin.y, boundsMin.z}, hi[3] = {boundsMax.x, boundsMax.y, boundsMax.z};
    // If the pivot lies strictly between the old and new position on any axis, the move would pass
    // through it and is refused.
    for (int i = 0; i < 3; ++i)
        if ((o[i] < p[i] && p[i] < n[i]) || (n[i] < p[i] && p[i] < o[i]))
            return false;
    for (int i = 0; i < 3; ++i) {
        // Non-negative units may reach 2000 beyond the bounds. Negative units must end inside
        // them, or stay outside on the side they started from.
        if (units >= 0) {
            if (n[i] < lo[i] - 2000 || n[i] > hi[i] + 2000)
                return false;
        } else {
            const bool inside = lo[i] < n[i] && n[i] < hi[i];
            const bool fromBelow = n[i] <= lo[i] && o[i] < lo[i];
            const bool fromAbove = n[i] >= hi[i] && o[i] > hi[i];
            if (!inside && !fromBelow && !fromAbove)
                return false;
        }
    }
    return true;
}

float clampTopFov(float fov)
{
    return std::clamp(fov, 3.0f, 179.0f);
}

float topFovAfterWheel(float topFov, int wheelDelta)
{
    // Integer division drops deltas smaller than 4 in size, and the sign flips: delta 120 gives
    // -30 steps, so the fov changes by -2.25.
    if (wheelDelta / 4 == 0)
        return topFov;
    return clampTopFov(topFov + static_cast<float>(wheelDelta / -4) * 0.075f);
}

float topFovAfterDrag(float topFov, int dy)
{
    if (dy == 0)
        return topFov;
    return clampTopFov(topFov + static_cast<float>(dy) * 0.075f);
}

float orthoWindowHeight(float nearClip, float fovRadians)
{
    // Near 1 and fov π/2 give tan(π/4) = 1, so the height is 2.
    return 2.0f * nearClip * std::tan(fovRadians / 2.0f);
}

Vector3 boundsCentre(const Vector3& boundsMin, const Vector3& boundsMax)
{
    return (boundsMin + boundsMax) * 0.5f;
}

Vector3 freeViewPosition(const Vector3& boundsMin, const Vector3& boundsMax)
{
    const Vector3 c = boundsCentre(boundsMin, boundsMax);
    return {boundsMax.x + 1200, boundsMax.x + 1200 - c.x, c.z};
}

Vector3 topViewPosition(const Vector3& boundsMin, const Vector3& boundsMax)
{
    const Vector3 c = boundsCentre(boundsMin, boundsMax);
    return {c.x, boundsMax.y + 200, c.z};
}

Vector3 topViewTarget(const Vector3& boundsMin, const Vector3& boundsMax)
{
    const Vector3 c = boundsCentre(boundsMin, boundsMax);
    return {c.x, boundsMax.y, c.z};
}

Vector3 roamStartPosition(const Vector3& boundsMin)
{
    return {boundsMin.x, kRoamEyeHeight, boundsMin.z};
}

Vector3 roamStartTarget(const Vector3& boundsMin, const Vector3& boundsMax)
{
    const Vector3 c = boundsCentre(boundsMin, boundsMax);
    return {c.x, kRoamEyeHeight, c.z};
}

float pivotApproachDistance(float eyeToPivot, const Vector3& boxSize)
{
    // Stops at the largest box side plus 300, never farther than now: size (400,250,100) with the
    // eye 1000 away gives 700.
    const float r = std::max({0.0f, boxSize.x, boxSize.y, boxSize.z});
    return std::min(eyeToPivot, r + 300);
}

bool roamLookTurn(float x, float y, float pressX, float pressY, LookTurn& turn)
{
    const int dx = static_cast<int>(x - pressX);
    const int dy = static_cast<int>(y - pressY);
    if (dx == 0 && dy == 0)
        return false;
    // A third of the drag, negated and truncated: drag (10,-7) gives a -3 and b 2.
    turn.a = static_cast<int>(-dx / 3.0);
    turn.b = static_cast<int>(-dy / 3.0);
    return true;
}

Vector3 carriedPosition(const Vector3& eyeAfter, const Vector3& eyeBefore, const Vector3& model)
{
    // The model keeps its offset from the eye as the eye moves; its height is kept, while
    // carriedRaisedPosition keeps z instead.
    Vector3 p = eyeAfter - (eyeBefore - model);
    p.y = model.y;
    return p;
}

Vector3 carriedRaisedPosition(const Vector3& eyeAfter, const Vector3& eyeBefore, const Vector3& model)
{
    Vector3 p = eyeAfter - (eyeBefore - model);
    p.z = model.z;
    return p;
}

bool rayPlanePoint(const Ray& ray, const Vector3& normal, float k, Vector3& point)
{
    const float denom = normal.dotProduct(ray.direction);
    if (denom == 0)
        return false;
    const float t = (k - normal.dotProduct(ray.origin)) / denom;
    // A hit at or behind the ray's origin, or a non-finite t, is rejected.
    if (!std::isfinite(t) || t <= 0)
        return false;
    const Vector3 q = ray.origin + ray.direction * t;
    if (!finite(q))
        return false;
    point = q;
    return true;
}

bool rayHeightPoint(const Ray& ray, float y, Vector3& point)
{
    return rayPlanePoint(ray, Vector3::UNIT_Y, y, point);
}

bool horizontalNormal(const Vector3& viewDirection, Vector3& normal)
{
    Vector3 n(viewDirection.x, 0, viewDirection.z);
    // A view straight up or down has no horizontal part, so it has no vertical plane facing the
    // viewer.
    if (n.normalise() <= 0 || !finite(n))
        return false;
    normal = n;
    return true;
}

PickOffsets pickOffsets(const Ray& ray, const Vector3& p, const Vector3& viewDirection)
{
    PickOffsets result;
    Vector3 floor;
    // The distance runs to where the ray meets the model's height plane, or else to the model; an
    // offset whose plane is missed keeps its default.
    if (rayHeightPoint(ray, p.y, floor)) {
        result.distance = (floor - ray.origin).length();
        result.horizontal = p - floor;
    } else {
        result.distance = (p - ray.origin).length();
    }
    Vector3 n, q;
    if (horizontalNormal(viewDirection, n) && rayPlanePoint(ray, n, n.dotProduct(p), q))
        result.vertical = p - q;
    return result;
}

bool horizontalDragPosition(const Ray& ray, const Vector3& p, const Vector3& offset, float pickDistance,
                            Vector3& position)
{
    Vector3 floor;
    if (!rayHeightPoint(ray, p.y, floor))
        return false;
    const Vector3 at(clampDrag(floor.x), p.y, clampDrag(floor.z));
    float r = 1.0f;
    // The grab offset shrinks as the hit nears the origin: at half the pick distance, half the
    // offset is added, and never more than all of it.
    if (pickDistance > 0)
        r = std::min(1.0f, (at - ray.origin).length() / pickDistance);
    const Vector3 result = at + offset * r;
    if (!finite(result))
        return false;
    position = result;
    return true;
}

bool verticalDragPosition(const Ray& ray, const Vector3& p, const Vector3& verticalOffset,
                          const Vector3& viewDirection, Vector3& position)
{
    Vector3 n, q;
    if (!horizontalNormal(viewDirection, n) || !rayPlanePoint(ray, n, n.dotProduct(p), q))
        return false;
    // Only the height changes: the ray hits a vertical plane through the model facing the viewer,
    // and the offset keeps the grab point under the cursor.
    const Vector3 result(p.x, q.y + verticalOffset.y, p.z);
    if (!finite(result))
        return false;
    position = result;
    return true;
}

bool placingPosition(const Ray& ray, const Vector3& boxCentre, const Vector3& boxSize, Vector3& position)
{
    // Example: box centre y 60 and height 100 give a bottom of 10, so h = -9.
    const float h = 1 - (boxCentre.y - boxSize.y / 2);
    Vector3 floor;
    if (!rayHeightPoint(ray, h, floor))
        return false;
    position = Vector3(clampDrag(floor.x), h, clampDrag(floor.z));
    return true;
}

float markerScale(const Vector3& point, const Vector3& camera, float currentScale)
{
    // The marker grows by 1 per 100 units of distance; within 100 units the current scale is kept.
    const float k = (point - camera).length() / 100;
    return k > 1 ? k : currentScale;
}

bool shadowHidden(float showDistance, float lowestY)
{
    return showDistance > std::fabs(lowestY);
}

std::array<ShadowVertex, 4> shadowQuad(const Vector3& boxMin, const Vector3& boxMax)
{
    const float h = kShadowHeight;
    // The corners go around the box's x/z footprint, with texture coordinate 1 at max x or max z
    // and 0 at the minimum.
    return {{{Vector3(boxMax.x, h, boxMax.z), 1, 1},
             {Vector3(boxMax.x, h, boxMin.z), 1, 0},
             {Vector3(boxMin.x, h, boxMin.z), 0, 0},
             {Vector3(boxMin.x, h, boxMax.z), 0, 1}}};
}

} // namespace interaction
