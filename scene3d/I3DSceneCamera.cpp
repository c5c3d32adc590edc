// The 3D view's camera and view modes: free, top and roam views, orbit, tilt,
// pan, zoom, walking and the mouse look.
#include "scene3d/I3DScene.h"
#include "scene3d/I3DSceneEvents.h"

#include "bus/MessageService.h"
#include "input/VirtualKeys.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/logger.h"
#include "scene3d/interaction/DialogValues.h"
#include "scene3d/interaction/InteractionMath.h"

#include <algorithm>
#include <cmath>

using yake::graphics::ICamera;
using yake::math::Quaternion;
using yake::math::Vector3;

using namespace i3dscene;

namespace {

// About pi/4 radians, or 45 degrees: the perspective field of view of the free and roam views.
constexpr float kFreeFov = 0.7853981f;

// Process-wide: whether the next roam press starts the mouse look.
bool roamPressToggle = true;

} // namespace

// The centre of orbit, tilt and zoom. With the pivot on a model, getModelPosition is asked for
// pivotModel's position starting from pivotPoint, so the pivot follows the model as it moves.
Vector3 I3DScene::pivot() const
{
    if (pivotOnModel) {
        Vector3 p = pivotPoint;
        getModelPosition(pivotModel, p);
        return p;
    }
    return pivotPoint;
}

// topFov is in degrees. For example, the entry value 160 gives about 2.79 radians. Without a
// camera nothing changes.
void I3DScene::setTopFieldOfView()
{
    ICamera* camera = getCamera();
    if (!camera)
        return;
    const float radians = topFov * kPi / 180;
    camera->setFOVy(radians);
    // An orthographic camera is sized by its window, not by the field of view.
    camera->setOrthoWindowHeight(interaction::orthoWindowHeight(100, radians));
}

// Undoes what the current mode set before switching to next. Leaving the top view restores the
// reflection factor saved on entry, and leaving roam stores the camera pose that the next roam
// view resumes. A switch to the same mode keeps both.
void I3DScene::leavingView(int next)
{
    ICamera* camera = getCamera();
    if (viewMode == VIEW_TOP && next != VIEW_TOP)
        setReflectionFactor(savedReflection);
    if (viewMode == VIEW_ROAM && next != VIEW_ROAM && camera) {
        roamPosition = camera->getPosition();
        roamOrientation = camera->getOrientation();
        roamPoseSaved = true;
    }
}

ICamera* I3DScene::viewModeCamera(Vector3& lo, Vector3& hi)
{
    ICamera* camera = getCamera();
    if (!camera || !getEntitiesBounds(lo, hi))
        return nullptr;
    endHeldInput();
    return camera;
}

// Shared by the free and roam views; it replaces the top view's orthographic projection, wide
// field of view and near clip of 100.
void I3DScene::setPerspective(ICamera& camera)
{
    camera.setProjectionType(ICamera::PROJECTION_PERSPECTIVE);
    camera.setFOVy(kFreeFov);
    camera.setNearClipDistance(1);
}

void I3DScene::setFreeView()
{
    Vector3 lo, hi;
    ICamera* camera = viewModeCamera(lo, hi);
    if (!camera)
        return;
    // Called before viewMode changes, so leavingView still sees the mode being left.
    leavingView(VIEW_FREE);
    setPerspective(*camera);
    camera->setPosition(interaction::freeViewPosition(lo, hi));
    // This looks at pivotPoint itself, not pivot(), so a pivot on a model that has moved is not
    // followed here.
    camera->lookAt(pivotPoint);
    updateView(camera);
    viewMode = VIEW_FREE;
    redraw();
}

void I3DScene::setTopView()
{
    Vector3 lo, hi;
    ICamera* camera = viewModeCamera(lo, hi);
    if (!camera)
        return;
    // Read before leavingView and the mode change, to tell whether the reflection factor must be
    // saved.
    const bool entering = viewMode != VIEW_TOP;
    leavingView(VIEW_TOP);
    // Every entry resets the top field of view to 160 degrees, dropping any wheel change.
    topFov = 160;
    camera->setFOVy(topFov * kPi / 180);
    camera->setNearClipDistance(100);
    camera->setProjectionType(ICamera::PROJECTION_ORTHOGRAPHIC);
    // Sets the field of view again and sizes the orthographic window from it.
    setTopFieldOfView();
    viewMode = VIEW_TOP;
    camera->setPosition(interaction::topViewPosition(lo, hi));
    camera->lookAt(interaction::topViewTarget(lo, hi));
    updateView(camera);
    // Pressed again in the top view the factor is 0 already: keep the saved one.
    if (entering)
        savedReflection = getReflectionFactor();
    setReflectionFactor(0);
    topRotationUnlocked = false;
    redraw();
}

void I3DScene::setRoamView()
{
    Vector3 lo, hi;
    ICamera* camera = viewModeCamera(lo, hi);
    if (!camera)
        return;
    setPerspective(*camera);
    // This mode does not call leavingView, so the top view's reflection factor is restored here
    // directly.
    if (viewMode == VIEW_TOP)
        setReflectionFactor(savedReflection);
    viewMode = VIEW_ROAM;
    // The first roam view starts at a pose derived from the scene bounds and stores it. Later ones
    // resume the pose stored when roam was left.
    if (roamPoseSaved) {
        camera->setPosition(roamPosition);
        camera->setOrientation(roamOrientation);
    } else {
        camera->setPosition(interaction::roamStartPosition(lo));
        camera->lookAt(interaction::roamStartTarget(lo, hi));
        roamPosition = camera->getPosition();
        roamOrientation = camera->getOrientation();
        roamPoseSaved = true;
    }
    updateView(camera);
    redraw();
}

void I3DScene::moveCamera(double dx, double dz)
{
    ICamera* camera = getCamera();
    if (!camera)
        return;
    // The height is restored after the move, so walking along a tilted view direction never climbs
    // or sinks.
    const float height = camera->getPosition().y;
    moveCameraRelative(Vector3(0, 0, static_cast<float>(dz)));
    moveCameraRelative(Vector3(static_cast<float>(dx), 0, 0));
    Vector3 p = camera->getPosition();
    p.y = height;
    setCameraPosition(p);
    // The same frame-then-bus step as redraw.
    if (!betweenWalkSteps())
        renderFrame();
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}

void I3DScene::onWalkKey(IInputMsg&)
{
    // Only the first key press starts a walk; further presses do nothing while walking is set.
    if (walking)
        return;
    walking = true;
    if (roamWalkHook_)
        roamWalkHook_();
}

void I3DScene::zoom(int steps)
{
    ICamera* camera = getCamera();
    if (steps == 0 || !camera)
        return;
    Vector3 lo, hi;
    // With no entities the bounds become a zero box at the origin, and zoomKept judges the move
    // against that box.
    if (!getEntitiesBounds(lo, hi))
        lo = hi = Vector3();
    const Vector3 p = pivot();
    // Facing the pivot first makes the relative z move go straight toward or away from it.
    camera->lookAt(p);
    const Vector3 from = camera->getPosition();
    const int units = interaction::zoomUnits(steps);
    moveCameraRelative(Vector3(0, 0, static_cast<float>(units)));
    // A move that zoomKept rejects is undone by restoring the earlier position.
    if (!interaction::zoomKept(from, camera->getPosition(), p, lo, hi, units))
        setCameraPosition(from);
}

void I3DScene::onOrbitDrag(IInputMsg& m)
{
    ICamera* camera = getCamera();
    // Only horizontal motion orbits. lastMouse is updated even without a camera, so the next delta
    // starts from the current point.
    const int dx = m.x - lastMouse.x;
    lastMouse = {m.x, m.y};
    if (!camera)
        return;
    const Vector3 p = pivot();
    camera->setPosition(interaction::orbitPosition(camera->getPosition(), p, dx));
    camera->lookAt(p);
    updateView(camera);
}

void I3DScene::onTiltDrag(IInputMsg& m)
{
    ICamera* camera = getCamera();
    const int dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    if (dy == 0 || !camera)
        return;
    // The whole pose is kept, so a tilt that tiltKept rejects rolls back both position and
    // orientation.
    const Vector3 eye = camera->getPosition();
    const Quaternion orientation = camera->getOrientation();
    const Vector3 p = pivot();
    const float e = interaction::tiltFactor((eye - p).length(), referenceDistance, tiltSpeed);
    camera->moveRelative(Vector3(0, e * static_cast<float>(dy), 0));
    camera->lookAt(p);
    if (!interaction::tiltKept(camera->getPosition(), p)) {
        camera->setPosition(eye);
        camera->setOrientation(orientation);
    }
    updateView(camera);
}

void I3DScene::onRightDrag(IInputMsg& m)
{
    contextModel = -1;
    const int dx = m.x - lastMouse.x, dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    ICamera* camera = getCamera();
    if (!camera)
        return;
    const Vector3 before = camera->getPosition();
    // In the top view the factor follows the field of view in degrees. Elsewhere it is the
    // eye-to-pivot distance over referenceDistance; for example, 1700 units with the default 850
    // gives 2.
    const float e = viewMode == VIEW_TOP ? interaction::topPanFactor(camera->getFOVy() * 180 / kPi)
                                         : (before - pivot()).length() / referenceDistance;
    const float g = interaction::panFactor(e, panSpeed);
    if (dy != 0)
        camera->moveRelative(Vector3(0, g * static_cast<float>(dy), 0));
    // The camera moves against the horizontal drag, so the scene follows the cursor.
    if (dx != 0)
        camera->moveRelative(Vector3(-g * static_cast<float>(dx), 0, 0));
    updateView(camera);
    // The pivot leaves any model and shifts by the camera's own movement, so orbit and zoom keep a
    // centre that stays put on screen.
    pivotOnModel = false;
    pivotPoint += camera->getPosition() - before;
}

void I3DScene::onPanDrag(IInputMsg& m)
{
    const int dx = m.x - lastMouse.x, dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    panCamera(static_cast<float>(dx), static_cast<float>(dy));
}

void I3DScene::onRightDown(IInputMsg& m)
{
    // This is the baseline for the deltas of the drag that follows.
    lastMouse = {m.x, m.y};
}

void I3DScene::onTopRightDown(IInputMsg& m)
{
    lastMouse = {m.x, m.y};
    topRightClick = false;
}

void I3DScene::onWheelZoom(IInputMsg& m)
{
    zoom(-m.wheelDelta);
}

void I3DScene::onWheelFov(IInputMsg& m)
{
    // Integer division by 4 makes deltas from -3 to 3 change nothing.
    if (m.wheelDelta / 4 == 0)
        return;
    topFov = interaction::topFovAfterWheel(topFov, m.wheelDelta);
    setTopFieldOfView();
}

void I3DScene::onDoubleClick(IInputMsg& m)
{
    ICamera* camera = getCamera();
    const int id = pickModel(m.x, m.y);
    // Empty spots and house parts never become the pivot.
    if (id < 0 || isHousePart(id) || !camera)
        return;
    pivotModel = id;
    getModelPosition(id, pivotPoint);
    pivotOnModel = true;
    Vector3 size;
    if (auto* entity = getModelEntity(id))
        size = entity->getBoundingBoxSize();
    const Vector3 d = camera->getDirection();
    // The camera moves along its unchanged view direction to pivotApproachDistance from the model.
    // The size stays zero when the model has no entity.
    const float distance = interaction::pivotApproachDistance((camera->getPosition() - pivotPoint).length(), size);
    camera->setPosition(pivotPoint - d * distance);
    updateView(camera);
}

void I3DScene::onTopDoubleClick(IInputMsg& m)
{
    ICamera* camera = getCamera();
    const int id = pickModel(m.x, m.y);
    if (id < 0 || isHousePart(id) || !camera)
        return;
    Vector3 p;
    getModelPosition(id, p);
    camera->setPosition(Vector3(p.x, camera->getPosition().y, p.z));
    // The field of view narrows to at most 40 degrees; a narrower one is kept.
    topFov = std::min(topFov, 40.0f);
    setTopFieldOfView();
    updateView(camera);
}

void I3DScene::startMouseLook(int x, int y)
{
    lookPressX = static_cast<float>(x);
    lookPressY = static_cast<float>(y);
    if (cursor_) {
        cursor_->showCursor(false);
        // The cursor is hidden and pinned at its screen point, and onMouseLook puts it back there
        // after every turn.
        lookCursor = cursor_->cursorPos();
        cursor_->setCursorPos(lookCursor);
    }
    mouseLookActive = true;
}

void I3DScene::roamToggleStep(int x, int y)
{
    // Press and release both come here, so the steps alternate: the press starts the look, and the
    // release ends it and shows the cursor. roamPressToggle is one flag shared by every scene.
    if (roamPressToggle) {
        startMouseLook(x, y);
    } else {
        if (cursor_ && mouseLookActive)
            cursor_->showCursor(true);
        mouseLookActive = false;
    }
    roamPressToggle = !roamPressToggle;
}

void I3DScene::onRoamLeftDown(IInputMsg& m)
{
    // A repeated press without a release is ignored, which keeps capture and the toggle in pairs.
    if (roamLeftHeld)
        return;
    capture();
    roamLeftHeld = true;
    roamToggleStep(m.x, m.y);
    lastMouse = {m.x, m.y};
}

void I3DScene::onRoamLeftUp(IInputMsg& m)
{
    if (!roamLeftHeld)
        return;
    release();
    roamLeftHeld = false;
    roamToggleStep(m.x, m.y);
}

void I3DScene::onMouseLook(IInputMsg& m)
{
    if (!mouseLookActive)
        return;
    interaction::LookTurn turn;
    // When roamLookTurn gives no turn, the cursor is not reset either.
    if (!interaction::roamLookTurn(static_cast<float>(m.x), static_cast<float>(m.y), lookPressX, lookPressY, turn))
        return;
    if (cursor_)
        cursor_->setCursorPos(lookCursor);
    turnCamera(static_cast<float>(turn.a), static_cast<float>(turn.b));
}

void I3DScene::endHeldInput()
{
    // The capture is released only when a press was held.
    if (leftHeld || roamLeftHeld)
        release();
    if (mouseLookActive) {
        if (cursor_)
            cursor_->showCursor(true);
        mouseLookActive = false;
        // The next press starts the look again.
        roamPressToggle = true;
    } else if (roamLeftHeld) {
        roamPressToggle = true;
    }
    // The flags are cleared last, after the checks above have read them.
    leftHeld = false;
    roamLeftHeld = false;
}
