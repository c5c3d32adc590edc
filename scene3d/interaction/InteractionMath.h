#pragma once

// The arithmetic of the 3D view's interaction, apart from the graphics:
// what the camera handlers, the drags, the collision markers and the blob
// shadow compute from positions, pixel deltas and rays. Lengths are scene
// units (62.5 per metre), angles degrees unless a name says radians.

#include "platform/corelane/Vector3.h"

#include <array>

namespace interaction {

using yake::math::Vector3;

// A camera ray: origin and unit direction.
struct Ray
{
    Vector3 origin;
    Vector3 direction;
};

// Models dragged over the floor or placed from the library stay within
// [-kDragLimit, kDragLimit] in x and z.
constexpr float kDragLimit = 3000.0f;
// Id that stands for the model being placed from the library.
constexpr int kPlacingId = 8888;

// --- Camera ---------------------------------------------------------------

// The orbit about the pivot for a horizontal mouse travel: one pixel turns
// 1/180 radian; the height stays.
Vector3 orbitPosition(const Vector3& eye, const Vector3& pivot, int dx);

// Tilt and pan speeds: distance / reference distance × speed, kept in
// [0.05, 1].
float tiltFactor(float distance, float referenceDistance, float tiltSpeed);
// The top view's pan speed from its field of view: (f - 60) / 100 with f
// held in [61, 159].
float topPanFactor(float fovDegrees);
float panFactor(float base, float panSpeed);
// Elevation of an offset above (or below) the horizontal, in degrees; 0 for
// a zero offset.
float elevationDegrees(const Vector3& offset);
// A tilt is kept when the camera stays within 80 degrees of the horizontal
// seen from the pivot.
bool tiltKept(const Vector3& eye, const Vector3& pivot);

// Units the zoom moves the camera along its own z axis: positive moves away.
int zoomUnits(int steps);
// Whether a zoom from O to N is kept: never past the pivot; moving away
// only within 2000 units outside the bounds; moving in only inside the
// bounds, or towards them from outside without jumping over them.
bool zoomKept(const Vector3& from, const Vector3& to, const Vector3& pivot, const Vector3& boundsMin,
              const Vector3& boundsMax, int units);

// The top view's field of view, held in [3, 179] degrees.
float clampTopFov(float fov);
// A wheel turn: nothing below 4 units of delta; each 4 units narrow (or
// widen, turning back) by 0.075 degrees.
float topFovAfterWheel(float topFov, int wheelDelta);
// A vertical left drag in the top view widens by 0.075 degrees a pixel.
float topFovAfterDrag(float topFov, int dy);
// An orthographic camera is sized by its window: the height that the field
// of view would show at the near clip distance.
float orthoWindowHeight(float nearClip, float fovRadians);

// Start poses of the view modes from the scene bounds.
Vector3 boundsCentre(const Vector3& boundsMin, const Vector3& boundsMax);
Vector3 freeViewPosition(const Vector3& boundsMin, const Vector3& boundsMax);
Vector3 topViewPosition(const Vector3& boundsMin, const Vector3& boundsMax);
Vector3 topViewTarget(const Vector3& boundsMin, const Vector3& boundsMax);
// Eye height of the roam view: 1.65 m.
constexpr float kRoamEyeHeight = 103.125f;
Vector3 roamStartPosition(const Vector3& boundsMin);
Vector3 roamStartTarget(const Vector3& boundsMin, const Vector3& boundsMax);

// Distance at which a double click puts the camera from the new pivot: no
// farther than it was, and no farther than the model's largest extent plus
// 300.
float pivotApproachDistance(float eyeToPivot, const Vector3& boxSize);

// Roam look: the turn for the cursor's offset from where the look began,
// a third of the pixels each way (truncated). False when the cursor has not
// moved at all.
struct LookTurn
{
    int a = 0;
    int b = 0;
};
bool roamLookTurn(float x, float y, float pressX, float pressY, LookTurn& turn);

// Carrying: the model keeps its offset to the camera that moved from
// `eyeBefore` to `eyeAfter`. Over the floor its height stays, when raised
// its depth stays.
Vector3 carriedPosition(const Vector3& eyeAfter, const Vector3& eyeBefore, const Vector3& model);
Vector3 carriedRaisedPosition(const Vector3& eyeAfter, const Vector3& eyeBefore, const Vector3& model);

// --- Rays and drags ---------------------------------------------------------

// The point where the ray meets the plane n · X = k ahead of the camera;
// false for a ray parallel to the plane or meeting it behind the origin.
bool rayPlanePoint(const Ray& ray, const Vector3& normal, float k, Vector3& point);
// The same for the horizontal plane at height y.
bool rayHeightPoint(const Ray& ray, float y, Vector3& point);
// The view direction without its vertical part, normalised; false when it
// has no horizontal part (looking straight down or up).
bool horizontalNormal(const Vector3& viewDirection, Vector3& normal);

// What a pick stores for the drags that follow: the offsets of the model
// position p from the floor point and from the upright plane under the
// cursor, and the distance of the floor point. Without a floor point
// ahead the horizontal offset is 0 and the distance |p - o|; without a
// horizontal view direction the vertical offset is 0.
struct PickOffsets
{
    Vector3 horizontal;
    Vector3 vertical;
    float distance = 0;
};
PickOffsets pickOffsets(const Ray& ray, const Vector3& p, const Vector3& viewDirection);

// A drag over the floor at the model's height: the floor point under the
// cursor (clamped to the drag square) plus the grab offset, which shrinks
// as the point comes nearer to the camera than the pick distance. False
// (the model stays) when the floor point is not ahead of the camera.
bool horizontalDragPosition(const Ray& ray, const Vector3& p, const Vector3& offset, float pickDistance,
                            Vector3& position);
// A drag up or down on the upright plane through p facing the camera.
bool verticalDragPosition(const Ray& ray, const Vector3& p, const Vector3& verticalOffset,
                          const Vector3& viewDirection, Vector3& position);
// A model being placed: its box bottom rests at height 1 under the cursor.
bool placingPosition(const Ray& ray, const Vector3& boxCentre, const Vector3& boxSize, Vector3& position);

// --- Markers and shadow -----------------------------------------------------

// A marker farther than 100 units from the camera is scaled with the
// distance (k = distance / 100); a nearer one keeps its scale.
float markerScale(const Vector3& point, const Vector3& camera, float currentScale);

// The blob shadow is hidden while the model's box bottom is nearer to the
// floor plane than the show distance.
bool shadowHidden(float showDistance, float lowestY);
constexpr float kShadowHeight = 0.1f;
struct ShadowVertex
{
    Vector3 position;
    float u = 0;
    float v = 0;
};
// The quad under a box, at the shadow height, in the order the material's
// picture is laid: (max x, max z), (max x, min z), (min x, min z), (min x, max z).
std::array<ShadowVertex, 4> shadowQuad(const Vector3& boxMin, const Vector3& boxMax);

} // namespace interaction
