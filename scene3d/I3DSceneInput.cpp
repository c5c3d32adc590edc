// The 3D view's input: the filters and the event table (the camera and view
// modes are in I3DSceneCamera.cpp, the model edits in I3DSceneModelInput.cpp).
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

constexpr int LEFT = 0, RIGHT = 2;

InputFilter buttonDown(int button, bool exact)
{
    InputFilter f;
    f.kindRequirement = InputFilter::REQUIRE_BUTTON_DOWN;
    f.requiredButtons = {button};
    f.exactCounts = exact;
    return f;
}

InputFilter buttonUp(int button)
{
    InputFilter f;
    f.kindRequirement = InputFilter::REQUIRE_BUTTON_UP;
    f.releasedButton = button;
    return f;
}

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
    if (handlersRegistered_)
        return;
    handlersRegistered_ = true;
    dispatcher_.setCatchAll([this](IInputMsg&) { afterInput(); });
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
    dispatcher_.addHandler(buttonUp(RIGHT), [this](IInputMsg& m) { onRightUp(m); });     // 20
    dispatcher_.addHandler(keyHeld(vk::UP), post(EV_WALK_W));                             // 21
    dispatcher_.addHandler(keyHeld(vk::DOWN), post(EV_WALK_S));                           // 22
    dispatcher_.addHandler(keyHeld(vk::LEFT), post(EV_WALK_A));                           // 23
    dispatcher_.addHandler(keyHeld(vk::RIGHT), post(EV_WALK_D));                          // 24

    using H = void (I3DScene::*)(IInputMsg&);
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
        events_.add(row.event, row.mode, [this, handler](IInputMsg& m) { (this->*handler)(m); });
    }
}

void I3DScene::afterInput()
{
    if (betweenWalkSteps())
        return;
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
    renderFrame();
}
