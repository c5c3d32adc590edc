// The 3D view's input: the filters and the event table, the camera and view
// modes, and selecting, dragging and turning models.
#include "scene3d/I3DScene.h"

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

namespace {

constexpr float kPi = 3.1415926f;
// Perspective field of view in radians, 45 degrees.
constexpr float kFreeFov = 0.7853981f;

// Process-wide: whether the next roam press starts the mouse look.
bool roamPressToggle = true;

// Event numbers used with events_. onLeftDrag and onTopLeftDrag also fire them directly to reach
// another event's handler.
enum Event {
    EV_LEFT_DOWN = 1,
    EV_LEFT_UP = 3,
    EV_R_DRAG = 4,
    EV_LEFT_DRAG = 5,
    EV_H_DRAG = 6,
    EV_V_DRAG = 7,
    EV_F_DRAG = 8,
    EV_G_DRAG = 9,
    EV_RIGHT_CLICK = 10,
    EV_RIGHT_DOWN = 11,
    EV_RIGHT_DRAG = 12,
    EV_WHEEL = 13,
    EV_DOUBLE_CLICK = 14,
    EV_CTRL_DRAG = 15,
    EV_WALK_W = 17,
    EV_WALK_S = 18,
    EV_WALK_A = 19,
    EV_WALK_D = 20,
    EV_LOOK_DRAG = 21,
};

// Button indices used by the filters below.
constexpr int LEFT = 0, RIGHT = 2;

// Requires the given button pressed; exact sets the filter's exactCounts.
InputFilter buttonDown(int button, bool exact)
{
    InputFilter f;
    f.kindRequirement = InputFilter::REQUIRE_BUTTON_DOWN;
    f.requiredButtons = {button};
    f.exactCounts = exact;
    return f;
}

// Matches the release of the given button.
InputFilter buttonUp(int button)
{
    InputFilter f;
    f.kindRequirement = InputFilter::REQUIRE_BUTTON_UP;
    f.releasedButton = button;
    return f;
}

// Matches a mouse move with the button held and, when key is 0 or more, that key too. -1 adds no
// key requirement.
InputFilter drag(int button, int key = -1, bool exact = false)
{
    InputFilter f;
    f.moveOnly = true;
    f.requiredButtons = {button};
    if (key >= 0)
        f.requiredKeys = {key};
    f.exactCounts = exact;
    return f;
}

// Matches while the key is held down.
InputFilter keyHeld(int key)
{
    InputFilter f;
    f.kindRequirement = InputFilter::REQUIRE_KEY_DOWN;
    f.requiredKeys = {key};
    return f;
}

} // namespace

void I3DScene::registerInputHandlers()
{
    // Registering twice would add every handler again, so later calls return at once.
    if (handlersRegistered_)
        return;
    handlersRegistered_ = true;
    // afterInput runs for every message through the catch-all.
    dispatcher_.setCatchAll([this](IInputMsg&) { afterInput(); });
    // post builds a handler that fires the event with viewMode as it is when the message arrives,
    // so the table below chooses the handler by the current mode.
    auto post = [this](int event) {
        return [this, event](IInputMsg& m) { events_.fire(event, viewMode, m); };
    };
    InputFilter rightClick;
    rightClick.clickClass = InputFilter::RIGHT_CLICK;
    InputFilter wheel;
    wheel.wheelOnly = true;
    InputFilter doubleClick;
    doubleClick.kindRequirement = InputFilter::REQUIRE_DOUBLE_CLICK;
    doubleClick.doubleClickButton = LEFT;

    dispatcher_.addHandler(buttonDown(LEFT, false), post(EV_LEFT_DOWN));                 // 1
    dispatcher_.addHandler(buttonUp(LEFT), post(EV_LEFT_UP));                            // 2
    dispatcher_.addHandler(drag(LEFT, 'R'), post(EV_R_DRAG));                           // 3
    dispatcher_.addHandler(drag(LEFT, -1, true), post(EV_LEFT_DRAG));                    // 4
    dispatcher_.addHandler(drag(LEFT, 'H'), post(EV_H_DRAG));                           // 5
    dispatcher_.addHandler(drag(LEFT, 'V'), post(EV_V_DRAG));                           // 6
    dispatcher_.addHandler(drag(LEFT, 'F'), post(EV_F_DRAG));                           // 7
    dispatcher_.addHandler(drag(LEFT, 'G'), post(EV_G_DRAG));                           // 8
    dispatcher_.addHandler(rightClick, post(EV_RIGHT_CLICK));                            // 9
    // The right press captures input before its event is fired.
    dispatcher_.addHandler(buttonDown(RIGHT, true), [this, post](IInputMsg& m) {         // 10
        capture();
        post(EV_RIGHT_DOWN)(m);
    });
    dispatcher_.addHandler(drag(RIGHT), post(EV_RIGHT_DRAG));                            // 11
    dispatcher_.addHandler(wheel, post(EV_WHEEL));                                       // 12
    dispatcher_.addHandler(doubleClick, post(EV_DOUBLE_CLICK));                          // 13
    dispatcher_.addHandler(drag(LEFT, vk::CONTROL), post(EV_CTRL_DRAG));                  // 14
    dispatcher_.addHandler(keyHeld('W'), post(EV_WALK_W));                              // 15
    dispatcher_.addHandler(keyHeld('S'), post(EV_WALK_S));                              // 16
    dispatcher_.addHandler(keyHeld('A'), post(EV_WALK_A));                              // 17
    dispatcher_.addHandler(keyHeld('D'), post(EV_WALK_D));                              // 18
    dispatcher_.addHandler(drag(LEFT), post(EV_LOOK_DRAG));                              // 19
    // The right release is handled directly, not through the event table, so it runs in every view
    // mode.
    dispatcher_.addHandler(buttonUp(RIGHT), [this](IInputMsg& m) { onRightUp(m); });     // 20
    // The arrow keys fire the same events as W, S, A and D.
    dispatcher_.addHandler(keyHeld(vk::UP), post(EV_WALK_W));                             // 21
    dispatcher_.addHandler(keyHeld(vk::DOWN), post(EV_WALK_S));                           // 22
    dispatcher_.addHandler(keyHeld(vk::LEFT), post(EV_WALK_A));                           // 23
    dispatcher_.addHandler(keyHeld(vk::RIGHT), post(EV_WALK_D));                          // 24

    using H = void (I3DScene::*)(IInputMsg&);
    // Each row binds an event in one view mode to a member handler. An event with no row for the
    // current mode gets no handler from this table; for example, EV_V_DRAG acts only in VIEW_FREE.
    const struct { int event; int mode; H handler; } table[] = {
        {EV_LEFT_DOWN, VIEW_FREE, &I3DScene::onLeftDown},
        {EV_LEFT_DOWN, VIEW_TOP, &I3DScene::onLeftDown},
        {EV_LEFT_DOWN, VIEW_ROAM, &I3DScene::onRoamLeftDown},
        {EV_LEFT_DOWN, VIEW_WALL_CUT, &I3DScene::onWallCutLeftDown},
        {EV_LEFT_UP, VIEW_FREE, &I3DScene::onLeftUp},
        {EV_LEFT_UP, VIEW_TOP, &I3DScene::onLeftUp},
        {EV_LEFT_UP, VIEW_ROAM, &I3DScene::onRoamLeftUp},
        {EV_LEFT_UP, VIEW_WALL_CUT, &I3DScene::onWallCutLeftUp},
        {EV_R_DRAG, VIEW_FREE, &I3DScene::onRotateDrag},
        {EV_R_DRAG, VIEW_TOP, &I3DScene::onRotateDrag},
        {EV_LEFT_DRAG, VIEW_FREE, &I3DScene::onLeftDrag},
        {EV_LEFT_DRAG, VIEW_TOP, &I3DScene::onTopLeftDrag},
        {EV_LEFT_DRAG, VIEW_WALL_CUT, &I3DScene::onWallCutDrag},
        {EV_H_DRAG, VIEW_FREE, &I3DScene::onMoveDrag},
        {EV_H_DRAG, VIEW_TOP, &I3DScene::onMoveDrag},
        {EV_V_DRAG, VIEW_FREE, &I3DScene::onHeightDrag},
        {EV_F_DRAG, VIEW_FREE, &I3DScene::onPanDrag},
        {EV_G_DRAG, VIEW_FREE, &I3DScene::onOrbitDrag},
        {EV_RIGHT_CLICK, VIEW_FREE, &I3DScene::onRightClick},
        {EV_RIGHT_CLICK, VIEW_TOP, &I3DScene::onTopRightClick},
        {EV_RIGHT_DOWN, VIEW_FREE, &I3DScene::onRightDown},
        {EV_RIGHT_DOWN, VIEW_TOP, &I3DScene::onTopRightDown},
        {EV_RIGHT_DOWN, VIEW_ROAM, &I3DScene::onRightDown},
        {EV_RIGHT_DRAG, VIEW_FREE, &I3DScene::onRightDrag},
        {EV_RIGHT_DRAG, VIEW_TOP, &I3DScene::onRightDrag},
        {EV_RIGHT_DRAG, VIEW_ROAM, &I3DScene::onRightDrag},
        {EV_WHEEL, VIEW_FREE, &I3DScene::onWheelZoom},
        {EV_WHEEL, VIEW_TOP, &I3DScene::onWheelFov},
        {EV_DOUBLE_CLICK, VIEW_FREE, &I3DScene::onDoubleClick},
        {EV_DOUBLE_CLICK, VIEW_TOP, &I3DScene::onTopDoubleClick},
        {EV_CTRL_DRAG, VIEW_FREE, &I3DScene::onTiltDrag},
        {EV_WALK_W, VIEW_ROAM, &I3DScene::onWalkKey},
        {EV_WALK_S, VIEW_ROAM, &I3DScene::onWalkKey},
        {EV_WALK_A, VIEW_ROAM, &I3DScene::onWalkKey},
        {EV_WALK_D, VIEW_ROAM, &I3DScene::onWalkKey},
        {EV_LOOK_DRAG, VIEW_ROAM, &I3DScene::onMouseLook},
    };
    for (const auto& row : table) {
        const H handler = row.handler;
        // The member pointer is copied into the lambda because row does not outlive the loop.
        events_.add(row.event, row.mode, [this, handler](IInputMsg& m) { (this->*handler)(m); });
    }
}

void I3DScene::afterInput()
{
    // Between walk steps nothing is processed or rendered here. Otherwise pending bus messages are
    // handled before the frame is drawn.
    if (betweenWalkSteps())
        return;
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
    renderFrame();
}

// --- Camera and view modes ---------------------------------------------------

Vector3 I3DScene::pivot() const
{
    if (pivotOnModel) {
        // p starts as pivotPoint, so pivotPoint is returned when getModelPosition leaves its
        // output unchanged.
        Vector3 p = pivotPoint;
        getModelPosition(pivotModel, p);
        return p;
    }
    return pivotPoint;
}

void I3DScene::setTopFieldOfView()
{
    ICamera* camera = getCamera();
    if (!camera)
        return;
    // Degrees become radians; topFov 160 gives about 2.79.
    const float radians = topFov * kPi / 180;
    camera->setFOVy(radians);
    // An orthographic camera is sized by its window, not by the field of view.
    camera->setOrthoWindowHeight(interaction::orthoWindowHeight(100, radians));
}

void I3DScene::leavingView(int next)
{
    ICamera* camera = getCamera();
    // This must run before viewMode changes, since it reads the mode being left. Leaving the top
    // view restores the reflection saved on entering it, and leaving roam saves the camera pose
    // for setRoamView.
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
    // Returns null with no camera or no entity bounds, so a view change needs at least one entity
    // with bounds. Held buttons and mouse look end before any view change.
    if (!camera || !getEntitiesBounds(lo, hi))
        return nullptr;
    endHeldInput();
    return camera;
}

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
    leavingView(VIEW_FREE);
    setPerspective(*camera);
    // The position comes from the entity bounds, and the camera then turns to pivotPoint.
    camera->setPosition(interaction::freeViewPosition(lo, hi));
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
    // Read before leavingView and the mode change, so the reflection is saved only on entering the
    // top view.
    const bool entering = viewMode != VIEW_TOP;
    leavingView(VIEW_TOP);
    topFov = 160;
    camera->setFOVy(topFov * kPi / 180);
    camera->setNearClipDistance(100);
    // The projection switches to orthographic after the field of view is set. setTopFieldOfView
    // then sizes the ortho window from topFov.
    camera->setProjectionType(ICamera::PROJECTION_ORTHOGRAPHIC);
    setTopFieldOfView();
    viewMode = VIEW_TOP;
    // Position and target both come from the entity bounds.
    camera->setPosition(interaction::topViewPosition(lo, hi));
    camera->lookAt(interaction::topViewTarget(lo, hi));
    updateView(camera);
    // Pressed again in the top view the factor is 0 already: keep the saved one.
    if (entering)
        savedReflection = getReflectionFactor();
    setReflectionFactor(0);
    // The top view starts with rotation locked; onTopLeftDrag turns the camera only when it is
    // unlocked.
    topRotationUnlocked = false;
    redraw();
}

void I3DScene::setRoamView()
{
    Vector3 lo, hi;
    ICamera* camera = viewModeCamera(lo, hi);
    if (!camera)
        return;
    // leavingView is not called here, so the reflection is restored directly when coming from the
    // top view.
    setPerspective(*camera);
    if (viewMode == VIEW_TOP)
        setReflectionFactor(savedReflection);
    viewMode = VIEW_ROAM;
    // A saved roam pose is restored. The first time, the start pose comes from the bounds and is
    // saved at once.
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
    const float height = camera->getPosition().y;
    // Forward or back moves along the camera's z, then sideways along its x, both in the camera's
    // own frame.
    moveCameraRelative(Vector3(0, 0, static_cast<float>(dz)));
    moveCameraRelative(Vector3(static_cast<float>(dx), 0, 0));
    Vector3 p = camera->getPosition();
    // The height is restored after the move, so walking stays level even when the camera looks up
    // or down.
    p.y = height;
    setCameraPosition(p);
    // A frame is drawn only outside walk steps, but bus messages are processed either way.
    if (!betweenWalkSteps())
        renderFrame();
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}

void I3DScene::onWalkKey(IInputMsg&)
{
    // Only the first walk key while walking is false calls the hook; walking is not cleared here.
    if (walking)
        return;
    walking = true;
    if (roamWalkHook_)
        roamWalkHook_();
}

void I3DScene::zoom(int steps)
{
    ICamera* camera = getCamera();
    // Zero steps or no camera do nothing. With no bounds, the box is a point at the origin.
    if (steps == 0 || !camera)
        return;
    Vector3 lo, hi;
    if (!getEntitiesBounds(lo, hi))
        lo = hi = Vector3();
    const Vector3 p = pivot();
    // The camera turns to the pivot before moving, so the zoom heads toward it.
    camera->lookAt(p);
    const Vector3 from = camera->getPosition();
    const int units = interaction::zoomUnits(steps);
    moveCameraRelative(Vector3(0, 0, static_cast<float>(units)));
    // The move is undone when zoomKept rejects the new position.
    if (!interaction::zoomKept(from, camera->getPosition(), p, lo, hi, units))
        setCameraPosition(from);
}

void I3DScene::onOrbitDrag(IInputMsg& m)
{
    ICamera* camera = getCamera();
    const int dx = m.x - lastMouse.x;
    // lastMouse updates even without a camera, so the next delta starts from this point.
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
    const Vector3 eye = camera->getPosition();
    const Quaternion orientation = camera->getOrientation();
    const Vector3 p = pivot();
    // The vertical move scales with the distance to the pivot relative to referenceDistance.
    const float e = interaction::tiltFactor((eye - p).length(), referenceDistance, tiltSpeed);
    camera->moveRelative(Vector3(0, e * static_cast<float>(dy), 0));
    camera->lookAt(p);
    // A rejected tilt restores both position and orientation.
    if (!interaction::tiltKept(camera->getPosition(), p)) {
        camera->setPosition(eye);
        camera->setOrientation(orientation);
    }
    updateView(camera);
}

void I3DScene::onRightDrag(IInputMsg& m)
{
    // A right drag cancels the context model.
    contextModel = -1;
    const int dx = m.x - lastMouse.x, dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    ICamera* camera = getCamera();
    if (!camera)
        return;
    const Vector3 before = camera->getPosition();
    // In the top view the factor follows the field of view in degrees. Otherwise it is distance
    // over referenceDistance, so a camera at twice that distance gets e = 2 and pans twice as far
    // per pixel.
    const float e = viewMode == VIEW_TOP ? interaction::topPanFactor(camera->getFOVy() * 180 / kPi)
                                         : (before - pivot()).length() / referenceDistance;
    const float g = interaction::panFactor(e, panSpeed);
    if (dy != 0)
        camera->moveRelative(Vector3(0, g * static_cast<float>(dy), 0));
    if (dx != 0)
        camera->moveRelative(Vector3(-g * static_cast<float>(dx), 0, 0));
    updateView(camera);
    // The pivot moves with the camera and stops following a model, so later orbits and zooms keep
    // the same centre relative to the view.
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
    lastMouse = {m.x, m.y};
}

void I3DScene::onTopRightDown(IInputMsg& m)
{
    lastMouse = {m.x, m.y};
    // Cleared on the press; onTopRightClick sets it again.
    topRightClick = false;
}

void I3DScene::onWheelZoom(IInputMsg& m)
{
    // The wheel delta is negated to give zoom steps.
    zoom(-m.wheelDelta);
}

void I3DScene::onWheelFov(IInputMsg& m)
{
    // Integer division means deltas from -3 to 3 change nothing.
    if (m.wheelDelta / 4 == 0)
        return;
    topFov = interaction::topFovAfterWheel(topFov, m.wheelDelta);
    setTopFieldOfView();
}

void I3DScene::onDoubleClick(IInputMsg& m)
{
    ICamera* camera = getCamera();
    const int id = pickModel(m.x, m.y);
    // Misses, house parts and a missing camera are ignored.
    if (id < 0 || isHousePart(id) || !camera)
        return;
    pivotModel = id;
    getModelPosition(id, pivotPoint);
    pivotOnModel = true;
    Vector3 size;
    if (auto* entity = getModelEntity(id))
        size = entity->getBoundingBoxSize();
    const Vector3 d = camera->getDirection();
    // The camera keeps its direction and is placed back along it from the pivot at the computed
    // distance.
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
    // The camera keeps its height, and topFov is capped at 40 so the view zooms in to at least
    // that.
    camera->setPosition(Vector3(p.x, camera->getPosition().y, p.z));
    topFov = std::min(topFov, 40.0f);
    setTopFieldOfView();
    updateView(camera);
}

void I3DScene::startMouseLook(int x, int y)
{
    lookPressX = static_cast<float>(x);
    lookPressY = static_cast<float>(y);
    if (cursor_) {
        // The cursor is hidden and pinned at its current position; onMouseLook puts it back there
        // after each turn.
        cursor_->showCursor(false);
        lookCursor = cursor_->cursorPos();
        cursor_->setCursorPos(lookCursor);
    }
    mouseLookActive = true;
}

void I3DScene::roamToggleStep(int x, int y)
{
    // Alternates: with the toggle true it starts mouse look, otherwise it stops it, then flips. A
    // press therefore starts the look and the following release stops it.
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
    // Repeated presses while held are ignored, so the toggle flips once per press.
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
    // With no turn from roamLookTurn, the cursor is left where it is.
    if (!interaction::roamLookTurn(static_cast<float>(m.x), static_cast<float>(m.y), lookPressX, lookPressY, turn))
        return;
    // Returning the cursor to lookCursor keeps each move measured from the same point.
    if (cursor_)
        cursor_->setCursorPos(lookCursor);
    turnCamera(static_cast<float>(turn.a), static_cast<float>(turn.b));
}

void I3DScene::endHeldInput()
{
    // Capture is released only if a left button was held.
    if (leftHeld || roamLeftHeld)
        release();
    if (mouseLookActive) {
        if (cursor_)
            cursor_->showCursor(true);
        mouseLookActive = false;
        // The next press starts the look again.
        roamPressToggle = true;
    } else if (roamLeftHeld) {
        // Resetting the toggle means the next roam press starts the look, whichever step was
        // interrupted.
        roamPressToggle = true;
    }
    leftHeld = false;
    roamLeftHeld = false;
}

// --- Selecting and dragging models --------------------------------------------

void I3DScene::onLeftDown(IInputMsg& m)
{
    // The previous context highlight and selection are cleared first.
    highlightOff(contextModel);
    placingMarker = selectedModel = dragModel = -1;
    capture();
    leftHeld = true;
    lastMouse = {m.x, m.y};
    // The press cursor is recorded for carryMove, which keeps the cursor pinned there.
    if (savePressCursor) {
        pressCursor = screenCursor();
        pressCursorValid = true;
    }
    const int id = pickModel(m.x, m.y);
    // Misses and house parts leave nothing selected.
    if (id < 0 || isHousePart(id))
        return;
    // A model whose lock fails stays unselected.
    if (net_.tryLock(id) == -1) {
        selectedModel = dragModel = -1;
        return;
    }
    dragModel = selectedModel = id;
    setHighlight(id, true);
}

void I3DScene::onLeftUp(IInputMsg& m)
{
    release();
    // This kind applies pendingPicture to the house part under the cursor with width 1, height
    // equal to the picture's ratio (for example 0.75) and no rotation or offset, then sends the
    // same change. The drop state clears whether or not it was applied.
    if (pendingDropKind == 4) {
        const int part = pickEntity(m.x, m.y);
        if (part >= 0 && isHousePart(part) && setPartTexture_) {
            float ratio = 0;
            if (pictureRatio_ && pictureRatio_(pendingPicture, ratio)) {
                setPartTexture_(part, pendingPicture);
                if (setPartTextureTransform_)
                    setPartTextureTransform_(part, 1, ratio, 0, 0, 0);
                net_.sendModelTextureChange(part, pendingPicture, 1, ratio, 0, 0, 0);
            } else {
                yake::logging::logger::instance().log(yake::logging::level_error, "Scene",
                                                      "the picture " + pendingPicture +
                                                          " was not applied: its size cannot be read");
            }
        }
        dropInProgress = false;
        pendingDropKind = -1;
    }
    // A placed model is announced on release and is not left selected.
    if (placingMarker != -1) {
        net_.sendAdd(placedModelId, placedResourceName);
        selectedModel = dragModel = -1;
    }
    if (selectedModel != -1) {
        highlightOff(selectedModel);
        hideShadow();
    }
    if (placingMarker != -1)
        highlightOff(placedModelId);
    placingMarker = -1;
    leftHeld = false;
    // With networking active, finishDrag receives selectedModel; otherwise the selection ends
    // here.
    if (net_.isActive())
        net_.finishDrag(selectedModel);
    else
        selectedModel = -1;
}

void I3DScene::onLeftDrag(IInputMsg& m)
{
    // In a drag mode the message is fired again as that mode's event. With a model being dragged
    // that ends it; otherwise handling goes on below.
    if (anyDragMode()) {
        if (moveMode)
            events_.fire(EV_H_DRAG, viewMode, m);
        else if (heightMode)
            events_.fire(EV_V_DRAG, viewMode, m);
        else
            events_.fire(EV_R_DRAG, viewMode, m);
        if (dragModel != -1)
            return;
    }
    if (placingMarker != -1) {
        // Negative coordinates skip the move, but contacts are still refreshed.
        if (m.x >= 0 && m.y >= 0)
            dragModelUnderCursor(placingMarker, m.x, m.y, false);
        afterModelMoved(getModelNode(placedModelId));
        return;
    }
    if (!leftHeld)
        return;
    // zoom reads lastMouse before onOrbitDrag updates it, so vertical motion zooms and horizontal
    // motion orbits.
    zoom(m.y - lastMouse.y);
    onOrbitDrag(m);
}

void I3DScene::onTopLeftDrag(IInputMsg& m)
{
    if (anyDragMode()) {
        if (moveMode)
            events_.fire(EV_H_DRAG, viewMode, m);
        else if (turnMode || tiltMode)
            events_.fire(EV_R_DRAG, viewMode, m);
        if (dragModel != -1)
            return;
    }
    if (placingMarker != -1) {
        if (m.x >= 0 && m.y >= 0)
            dragModelUnderCursor(placingMarker, m.x, m.y, false);
        afterModelMoved(getModelNode(placedModelId));
        return;
    }
    ICamera* camera = getCamera();
    if (!leftHeld || !camera)
        return;
    const int dx = m.x - lastMouse.x, dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    // Only when unlocked, 500 pixels of horizontal motion turn π about -Y. Vertical motion changes
    // topFov.
    if (topRotationUnlocked)
        camera->rotate(Quaternion::fromAngleAxis(static_cast<float>(dx) / 500 * kPi, Vector3(0, -1, 0)));
    if (dy != 0) {
        topFov = interaction::topFovAfterDrag(topFov, dy);
        setTopFieldOfView();
    }
    updateView(camera);
}

void I3DScene::carryMove(int x, int y, bool raise)
{
    ICamera* camera = getCamera();
    if (!camera)
        return;
    Vector3 model;
    getModelPosition(dragModel, model);
    const Vector3 eye = camera->getPosition();
    // Function-static and shared by every call; set from lastMouse on the first move after a
    // press.
    static ICursorPort::Point carryAnchor;
    if (pressCursorValid) {
        carryAnchor = lastMouse;
        pressCursorValid = false;
    }
    const int dx = x - lastMouse.x, dy = y - lastMouse.y;
    const int up = lastMouse.y - y;
    // While the cursor sits at its press position, deltas run from the last move. Otherwise the
    // cursor is sent back there and deltas count from the anchor.
    if (screenCursor() == pressCursor) {
        lastMouse = {x, y};
    } else {
        if (cursor_)
            cursor_->setCursorPos(pressCursor);
        lastMouse = carryAnchor;
    }
    if (dx == 0 && dy == 0)
        return;
    Vector3 after;
    if (raise) {
        // Raising moves the camera sideways and up at fixed depth. A flat carry moves it sideways
        // and forward at fixed height. The model follows the camera's shift.
        moveCameraRelative(Vector3(static_cast<float>(dx), static_cast<float>(up), 0));
        after = camera->getPosition();
        after.z = eye.z;
        setCameraPosition(after);
        setModelPosition(dragModel, interaction::carriedRaisedPosition(after, eye, model));
    } else {
        moveCameraRelative(Vector3(static_cast<float>(dx), 0, static_cast<float>(dy)));
        after = camera->getPosition();
        after.y = eye.y;
        setCameraPosition(after);
        setModelPosition(dragModel, interaction::carriedPosition(after, eye, model));
    }
    if (net_.isActive())
        net_.sendMove(dragModel, true);
    // The pivot follows the carried model.
    getModelPosition(dragModel, pivotPoint);
}

void I3DScene::editDrag(int x, int y, bool raise)
{
    const int d = dragModel;
    // A model other than the pivot model follows the cursor; the pivot model is carried with the
    // camera instead.
    if (d != pivotModel || !pivotOnModel) {
        if (x >= 0 && y >= 0)
            dragModelUnderCursor(d, x, y, raise);
        if (net_.isActive())
            net_.sendMove(d, true);
    } else {
        carryMove(x, y, raise);
    }
    // Contacts are refreshed in both cases.
    afterModelMoved(getModelNode(d));
}

void I3DScene::onMoveDrag(IInputMsg& m)
{
    // Locked models are not moved.
    if (dragModel == -1 || net_.isLocked(dragModel))
        return;
    editDrag(m.x, m.y, false);
}

void I3DScene::onHeightDrag(IInputMsg& m)
{
    if (placingMarker != -1) {
        if (m.x >= 0 && m.y >= 0)
            dragModelUnderCursor(placingMarker, m.x, m.y, true);
        return;
    }
    // A height drag also needs checkEditable not to return -1.
    if (dragModel == -1 || net_.checkEditable(dragModel) == -1)
        return;
    editDrag(m.x, m.y, true);
}

void I3DScene::onRotateDrag(IInputMsg& m)
{
    if (dragModel == -1)
        return;
    const int dx = m.x - lastMouse.x, dy = m.y - lastMouse.y;
    lastMouse = {m.x, m.y};
    yake::graphics::ISceneNode* node = getModelNode(dragModel);
    if (!node)
        return;
    // In tilt mode 400 pixels of vertical motion make a full turn about X, so 100 pixels give 90
    // degrees. Otherwise 600 pixels make a full turn about Y, so 150 give 90.
    const Quaternion q = tiltMode ? rotateNode(node, false, static_cast<float>(dy) / 400 * 360)
                                  : rotateNode(node, true, static_cast<float>(dx) / 600 * 360);
    // The rotation is sent before the contacts are refreshed.
    net_.sendRotate(dragModel, true, q);
    afterModelMoved(node);
}

void I3DScene::onResourceDropped(const std::string& resourceName)
{
    highlightOff(contextModel);
    // Drops are ignored in the roam view.
    if (viewMode == VIEW_ROAM) {
        placingMarker = placedModelId = -1;
        return;
    }
    loadingStarted();
    // Loading marks bracket the creation. A failed creation gives a negative id, which
    // setHighlight ignores and which leaves no placing marker.
    const int id = createModelFromResource(resourceName);
    loadingEnded();
    setHighlight(id, true);
    placedModelId = id;
    placedResourceName = resourceName;
    placingMarker = id >= 0 ? interaction::kPlacingId : -1;
}

void I3DScene::onRightClick(IInputMsg& m)
{
    if (anyDragMode()) {
        if (dragModeEndHook_)
            dragModeEndHook_();
        clearDragModes();
    }
    // The old context highlight is removed before the new pick.
    if (contextModel != -1) {
        highlightOff(contextModel);
        redraw();
    }
    // pickEntity includes static models.
    contextModel = pickEntity(m.x, m.y);
    if (contextModel == -1)
        return;
    // A locked model cannot become the context model.
    if (net_.isLocked(contextModel)) {
        selectedModel = -1;
        contextModel = -1;
    } else {
        setHighlight(contextModel, true);
    }
}

void I3DScene::onTopRightClick(IInputMsg& m)
{
    topRightClick = true;
    onRightClick(m);
}

void I3DScene::onRightUp(IInputMsg&)
{
    release();
    // Releasing the right button ends drag modes, as a right click does.
    if (anyDragMode()) {
        if (dragModeEndHook_)
            dragModeEndHook_();
        clearDragModes();
    }
}

void I3DScene::onWallCutLeftDown(IInputMsg& m)
{
    highlightOff(contextModel);
    placingMarker = selectedModel = dragModel = -1;
    capture();
    wallCutStarted = true;
    if (beginWallCut_)
        beginWallCut_(m.x, m.y);
}

void I3DScene::onWallCutDrag(IInputMsg& m)
{
    if (wallCutStarted && dragWallCut_)
        dragWallCut_(m.x, m.y);
}

void I3DScene::onWallCutLeftUp(IInputMsg&)
{
    release();
    // The previous view mode is restored before the cut is finished.
    viewMode = previousViewMode;
    if (finishWallCut_)
        finishWallCut_();
}

// --- Model operations ----------------------------------------------------------

void I3DScene::rotateModelByValue(int modelId, bool aboutVertical, float degrees)
{
    // Goes through rotateNode, so degrees are converted and applied in the parent's frame; nothing
    // is sent.
    if (yake::graphics::ISceneNode* node = getModelNode(modelId))
        rotateNode(node, aboutVertical, degrees);
}

void I3DScene::deleteSelectedModel(int modelId)
{
    // With networking active the removal is requested inside a lock, and the model is not removed
    // locally here.
    if (net_.isActive()) {
        net_.requestLock(modelId);
        net_.sendRemove(modelId);
        net_.releaseLock(modelId);
        return;
    }
    removeModel(modelId);
}

void I3DScene::setModelProperties(int modelId, bool castShadows, bool isStatic)
{
    // With networking active the properties are sent inside a lock and not applied locally here.
    if (net_.isActive()) {
        net_.requestLock(modelId);
        net_.sendProperties(modelId, castShadows, isStatic);
        net_.releaseLock(modelId);
        return;
    }
    setModelCastShadows(modelId, castShadows);
    setModelStatic(modelId, isStatic);
}

void I3DScene::applyModelScale(int modelId, float scale)
{
    // Scales that scaleApplies rejects are ignored. The value is a factor on the current scale.
    if (!interaction::scaleApplies(scale))
        return;
    if (net_.isActive()) {
        net_.sendScale(modelId, scale);
        return;
    }
    scaleModel(modelId, scale);
}
