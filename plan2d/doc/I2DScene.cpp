#include "plan2d/doc/I2DScene.h"

#include "input/InputFilter.h"
#include "input/VirtualKeys.h"

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 2;

} // namespace

I2DScene::I2DScene() = default;
I2DScene::~I2DScene() = default;

void I2DScene::registerInputHandlers()
{
    if (handlersRegistered_)
        return;
    handlersRegistered_ = true;
    auto add = [this](const InputFilter& f, void (I2DScene::*handler)(IInputMsg)) {
        dispatcher_.addHandler(f, [this, handler](IInputMsg& m) { (this->*handler)(m); });
    };
    InputFilter leftDown = InputFilter::make(false, -1, kLeft, false);
    add(leftDown, &I2DScene::onLeftDown);
    InputFilter leftUp;
    leftUp.releasedButton = kLeft;
    add(leftUp, &I2DScene::onLeftUp);
    add(InputFilter::make(true, -1, -1, true), &I2DScene::onHover);
    InputFilter leftClick;
    leftClick.clickClass = InputFilter::LEFT_CLICK;
    add(leftClick, &I2DScene::onLeftClick);
    InputFilter leftDrag = InputFilter::make(true, -1, -1, true);
    leftDrag.requiredButtons = {kLeft};
    add(leftDrag, &I2DScene::onLeftDrag);
    add(InputFilter::make(true, vk::DELETE_KEY, -1, false), &I2DScene::onDeleteKey);
    InputFilter wheel;
    wheel.wheelOnly = true;
    add(wheel, &I2DScene::onWheel);
    add(InputFilter::make(true, -1, kRight, false), &I2DScene::onRightDown);
    InputFilter rightDrag = InputFilter::make(true, -1, -1, true);
    rightDrag.requiredButtons = {kRight};
    add(rightDrag, &I2DScene::onRightDrag);
    InputFilter rightUp;
    rightUp.releasedButton = kRight;
    add(rightUp, &I2DScene::onRightUp);
    InputFilter rightClick;
    rightClick.clickClass = InputFilter::RIGHT_CLICK;
    add(rightClick, &I2DScene::onRightClick);
}

void I2DScene::onLeftDown(IInputMsg m)
{
    state_.touchedWalls.clear();
    if (state_.drawing)
        draw_.addPoint(at(m));
    else if (!state_.placementPending())
        drag_.press(at(m));
    state_.cursorKind = CURSOR_ARROW;
}

void I2DScene::onLeftDrag(IInputMsg m)
{
    if (state_.drawing) {
        if (!state_.firstPointPending)
            draw_.preview(at(m));
        return;
    }
    drag_.drag(at(m), m.travel);
}

void I2DScene::onLeftUp(IInputMsg m)
{
    if (state_.placementPending())
        return;
    drag_.release(at(m), isLeftClick(m));
}

void I2DScene::onLeftClick(IInputMsg m)
{
    if (state_.drawing)
        return;
    const PlanPoint p = at(m);
    select_.resetForClick(p);
    if (place_.click(p))
        return;
    select_.selectAt(p);
}

void I2DScene::onHover(IInputMsg m)
{
    const PlanPoint p = at(m);
    if (state_.drawing && !state_.firstPointPending) {
        draw_.preview(p);
        return;
    }
    if (place_.hover(p))
        return;
    drag_.hoverCursor(p);
}

void I2DScene::onDeleteKey(IInputMsg)
{
    deleteSelectedWall();
}

void I2DScene::onWheel(IInputMsg m)
{
    view_.zoomAt(at(m), m.wheelDelta > 0);
    draw_.followView();
    doc_.draw();
    onHover(m);
}

void I2DScene::onRightDown(IInputMsg m)
{
    if (state_.drawing) {
        // A right press ends the chain; its release opens no menu.
        draw_.endByRightPress();
        endDrawing();
        return;
    }
    view_.startPan(at(m));
}

void I2DScene::onRightDrag(IInputMsg m)
{
    view_.dragPan(at(m));
}

void I2DScene::onRightUp(IInputMsg m)
{
    view_.endPan();
    // A release that is no click (it travelled) ends what the press began
    // here; otherwise the next right click would be taken for it.
    if (!isRightClickWithin(m, 3))
        draw_.forgetRightPress();
}

void I2DScene::onRightClick(IInputMsg m)
{
    state_.popupKind = POPUP_START;
    if (draw_.closeAfterRightPress())
        return;
    select_.rightClickAt(at(m));
}

PlanWindow* I2DScene::clickedWindow(int* wall)
{
    if (state_.rightClickedItem.kind != ClickedItem::WINDOW)
        return nullptr;
    return doc_.plan().findWindow(state_.rightClickedItem.id, wall);
}

PlanDoor* I2DScene::clickedDoor(int* wall)
{
    if (state_.rightClickedItem.kind != ClickedItem::DOOR)
        return nullptr;
    return doc_.plan().findDoor(state_.rightClickedItem.id, wall);
}
