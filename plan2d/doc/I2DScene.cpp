/*
 * Routes the plan view's input, through filtered handlers, into edits of the scene document. A
 * left press either adds a point to the wall chain being drawn or starts a drag of the selected
 * window, door, wall or wall end. The drag's undo step is only announced at the press;
 * pushPressStep pushes it at the first move with travel. The release applies the drag once more,
 * and afterEdit merges the touched walls and drops the selection, because the merge replaces the
 * walls. The right button ends drawing or pans, the wheel zooms about the cursor, and a right
 * click picks the context menu from what lies under it.
 */
#include "plan2d/doc/I2DScene.h"

#include "input/InputFilter.h"
#include "input/VirtualKeys.h"
#include "plan2d/PlanSnap.h"

namespace {

// Button numbers for the left and right buttons, given to the input filters.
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
    // Each handler is wrapped in a closure over this, which calls the member with the message.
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

int I2DScene::snapPoint(PlanPoint& p, bool hasStart, PlanPoint start, int excludedCorner,
                        int excludedWall)
{
    return PlanSnap::snapDrawnPoint(doc_.hits(), p, hasStart, start, excludedCorner, excludedWall);
}

void I2DScene::drawPreview(PlanPoint cursor)
{
    // The cursor is snapped on a local copy, so the preview end and the snap mark sit at the
    // snapped point; a kind of 2 also draws guides through it.
    const int kind = snapPoint(cursor, true, start_, -1, -1);
    doc_.drawWallStep(startInPlan_, toPlan(cursor), defaultThickness_, false);
    if (kind != 0)
        doc_.drawSnapMark(kind, cursor);
    if (kind == 2)
        doc_.drawGuides(-1, cursor);
}

void I2DScene::drawWallEndPreview(PlanPoint cursor)
{
    // The preview is anchored at the selected wall's unmoved corner, and the grabbed corner and
    // the wall itself are passed to snapping as excluded.
    const int other = doc_.plan().otherCorner(selectedWall_, grabbedCorner_);
    const PlanCorner* c = doc_.plan().findCorner(other);
    if (!c)
        return;
    const PlanPoint from = doc_.worldToWindow({c->x, c->y});
    const int kind = snapPoint(cursor, true, from, grabbedCorner_, selectedWall_);
    const PlanWall* w = doc_.plan().findWall(selectedWall_);
    // Uses the wall's own thickness, falling back to the default when the wall is not found.
    doc_.drawWallStep({c->x, c->y}, toPlan(cursor), w ? w->thickness : defaultThickness_, false);
    if (kind != 0)
        doc_.drawSnapMark(kind, cursor);
}

void I2DScene::pushPressStep()
{
    // Pushes at most one step per press, because the flag is cleared on the first push.
    if (!pressStepPending_)
        return;
    pressStepPending_ = false;
    doc_.pushUndo();
}

void I2DScene::onLeftDown(IInputMsg m)
{
    // Cleared on every press; only a wall-end grab below fills it again.
    touchedWalls_.clear();
    PlanPoint p = at(m);
    if (drawing_) {
        if (firstPointPending_) {
            firstPointPending_ = false;
            // The first point snaps without a start, so only corner and axis snaps apply, and it
            // becomes a corner of its own.
            snapPoint(p, false, {}, -1, -1);
            startInPlan_ = toPlan(p);
            doc_.plan().addCorner(startInPlan_.x, startInPlan_.y);
            start_ = p;
        } else {
            // The step is pushed before the wall is committed, so one undo removes this wall.
            doc_.pushUndo();
            snapPoint(p, true, start_, -1, -1);
            const PlanPoint end = toPlan(p);
            doc_.drawWallStep(startInPlan_, end, defaultThickness_, true);
            dropSelection(); // the merge rebuilt the walls
            const PlanCorner* c = doc_.plan().findCorner(doc_.plan().addCorner(end.x, end.y));
            // The next wall starts where the added corner is found to lie, or at the snapped end
            // when no corner is found.
            startInPlan_ = c ? PlanPoint{c->x, c->y} : end;
            // Also kept in window pixels, because snapping and previews work in pixels.
            start_ = doc_.worldToWindow(startInPlan_);
        }
        drawPreview(at(m));
        cursorKind_ = CURSOR_ARROW;
        return;
    }
    if (!windowPlacementPending_ && !doorPlacementPending_) {
        PlanHitTest hits = doc_.hits();
        if (windowSelected_ && selectedWindow_ != 0 && hits.windowAt(p) == selectedWindow_) {
            windowDragging_ = true;
            // No undo step yet: it is pushed only if the press moves.
            pressStepPending_ = true;
        } else if (doorSelected_ && selectedDoor_ != 0 && hits.doorAt(p) == selectedDoor_) {
            doorDragging_ = true;
            pressStepPending_ = true;
        } else if (wallSelected_ && doc_.plan().findWall(selectedWall_)) {
            const int corner = hits.wallEndHit(selectedWall_, p);
            if (corner >= 0) {
                pressStepPending_ = true;
                // The wall and its neighbours are remembered, so that afterEdit can merge all of
                // them once the end has moved.
                touchedWalls_ = wallWithNeighbours(doc_.plan(), selectedWall_);
                grabbedCorner_ = corner;
                wallEndDragging_ = true;
            } else if (hits.wallMidpointHit(selectedWall_, p) == 1) {
                // A fresh cache for each drag; dragWall fills it, and afterEdit reads the two
                // walls it records.
                moveScratch_ = WallDragCache{};
                pressStepPending_ = true;
                wallDragging_ = true;
            }
        }
    }
    cursorKind_ = CURSOR_ARROW;
}

void I2DScene::onLeftDrag(IInputMsg m)
{
    const PlanPoint p = at(m);
    if (drawing_) {
        if (!firstPointPending_)
            drawPreview(p);
        return;
    }
    // The first event with travel pushes the step and clears the pending flag, which lets the drag
    // go on in the same call.
    if (m.travel > 0 && (windowDragging_ || doorDragging_ || wallDragging_ || wallEndDragging_))
        pushPressStep();
    if (pressStepPending_)
        return; // no travel yet: nothing moves
    if (windowDragging_) {
        doc_.dragWindow(selectedWindow_, p);
    } else if (doorDragging_) {
        doc_.dragDoor(selectedDoor_, p);
    } else if (wallDragging_) {
        doc_.dragWall(selectedWall_, p, moveScratch_);
        doc_.draw();
        doc_.highlightWall(selectedWall_);
    } else if (wallEndDragging_) {
        drawWallEndPreview(p);
    }
}

void I2DScene::onLeftUp(IInputMsg m)
{
    if (windowPlacementPending_ || doorPlacementPending_)
        return;
    const bool dragging = windowDragging_ || doorDragging_ || wallDragging_ || wallEndDragging_;
    if (!dragging)
        return;
    const PlanPoint p = at(m);
    if (isLeftClick(m)) {
        // A click without travel: the step announced at the press was never pushed.
        if (!pressStepPending_)
            doc_.undo();
        // Cleared in either case, so the next press starts without a pending step.
        pressStepPending_ = false;
        touchedWalls_.clear();
    } else {
        // Makes sure a release with travel has its step, even when no drag event came in between.
        pushPressStep();
        if (windowDragging_) {
            doc_.dragWindow(selectedWindow_, p);
        } else if (doorDragging_) {
            doc_.dragDoor(selectedDoor_, p);
        } else if (wallDragging_) {
            doc_.dragWall(selectedWall_, p, moveScratch_);
            wallMoved_ = true;
        } else if (wallEndDragging_) {
            const int other = doc_.plan().otherCorner(selectedWall_, grabbedCorner_);
            const PlanCorner* c = doc_.plan().findCorner(other);
            PlanPoint q = p;
            if (c)
                snapPoint(q, true, doc_.worldToWindow({c->x, c->y}), grabbedCorner_, selectedWall_);
            selectedWall_ = doc_.moveWallEnd(selectedWall_, grabbedCorner_, q);
            wallEndMoved_ = true;
        }
        afterEdit();
    }
    // Every drag ends here, whether it was a click or not, and no end stays grabbed.
    windowDragging_ = doorDragging_ = wallDragging_ = wallEndDragging_ = false;
    grabbedCorner_ = -1;
}

void I2DScene::afterEdit()
{
    if (wallMoved_) {
        // The moved wall plus up to two walls that the drag cache recorded; a negative id in the
        // cache means none.
        std::vector<int> walls{selectedWall_};
        for (int w : {moveScratch_.wall1, moveScratch_.wall2})
            if (w >= 0)
                walls.push_back(w);
        wallMoved_ = false;
        cursorKind_ = CURSOR_ARROW;
        doc_.mergeAfterEdit(walls);
        dropSelection();
    } else if (wallEndMoved_) {
        wallEndMoved_ = false;
        cursorKind_ = CURSOR_ARROW;
        doc_.mergeAfterEdit(touchedWalls_);
        dropSelection();
    } else if (!touchedWalls_.empty()) {
        doc_.mergeAfterEdit(touchedWalls_);
        dropSelection();
    }
    // Emptied and redrawn whichever branch ran.
    touchedWalls_.clear();
    doc_.draw();
}

void I2DScene::onLeftClick(IInputMsg m)
{
    if (drawing_)
        return;
    const PlanPoint p = at(m);
    PlanHitTest hits = doc_.hits();
    // Every click starts from no selection. selectedWall_ is pre-set to the wall under the cursor,
    // but it only counts once wallSelected_ is set below.
    windowSelected_ = doorSelected_ = false;
    selectedWindow_ = selectedDoor_ = 0;
    selectedWall_ = hits.wallAt(p, false);
    wallSelected_ = false;
    if (windowPlacementPending_) {
        // Placement stays pending until placeWindow reports success, so a refused click keeps the
        // mode.
        if (doc_.placeWindow(p, true))
            windowPlacementPending_ = false;
        return;
    }
    if (doorPlacementPending_) {
        if (doc_.placeDoor(p, true))
            doorPlacementPending_ = false;
        return;
    }
    // When several items lie under the cursor, windows win over doors and doors win over walls.
    if (const int window = hits.windowAt(p)) {
        doc_.draw();
        doc_.highlightWindow(window);
        windowSelected_ = true;
        selectedWindow_ = window;
        selectedWall_ = -1;
    } else if (const int door = hits.doorAt(p)) {
        doc_.draw();
        doc_.highlightDoor(door);
        doorSelected_ = true;
        selectedDoor_ = door;
        selectedWall_ = -1;
    } else if (selectedWall_ >= 0) {
        doc_.highlightWall(selectedWall_);
        wallSelected_ = true;
    } else {
        doc_.draw();
    }
}

void I2DScene::onHover(IInputMsg m)
{
    const PlanPoint p = at(m);
    // While a chain is being drawn past its first point, hovering only moves the preview.
    if (drawing_ && !firstPointPending_) {
        drawPreview(p);
        return;
    }
    if (windowPlacementPending_) {
        // Called with false here and with true on a click, where a success ends the mode.
        doc_.placeWindow(p, false);
        return;
    }
    if (doorPlacementPending_) {
        doc_.placeDoor(p, false);
        return;
    }
    PlanHitTest hits = doc_.hits();
    if (windowSelected_ || doorSelected_) {
        const bool over = windowSelected_ ? hits.windowAt(p) == selectedWindow_
                                          : hits.doorAt(p) == selectedDoor_;
        cursorKind_ = over ? CURSOR_MOVE : CURSOR_ARROW;
    } else if (wallSelected_ && doc_.plan().findWall(selectedWall_)) {
        if (hits.wallEndHit(selectedWall_, p) >= 0)
            cursorKind_ = CURSOR_ROTATE;
        else if (hits.wallMidpointHit(selectedWall_, p) == 1)
            cursorKind_ = CURSOR_MOVE;
        else
            cursorKind_ = CURSOR_ARROW;
    }
}

void I2DScene::onDeleteKey(IInputMsg)
{
    deleteSelectedWall();
}

void I2DScene::onWheel(IInputMsg m)
{
    const PlanPoint cursor = at(m);
    const PlanPoint w1 = toPlan(cursor);
    float zoom = doc_.zoom();
    if (m.wheelDelta > 0) {
        // Zooms in by 1.2 but never to 8 or more; e.g. 7 becomes 8.4 and is put back to 7.
        zoom *= 1.2f;
        if (zoom >= 8.f)
            zoom /= 1.2f;
    } else {
        // Zooms out by 0.8, which is undone when the zoom would fall below 0.3; e.g. 0.35 becomes
        // 0.28 and returns to 0.35.
        zoom *= 0.8f;
        if (zoom < 0.3f)
            zoom /= 0.8f;
    }
    doc_.setZoom(zoom);
    const PlanPoint w2 = toPlan(cursor);
    // The plan point under the cursor before and after the zoom; shifting the pan by their
    // difference keeps that point under the cursor, truncated to whole units by the casts.
    const float dx = w1.x - w2.x, dy = w1.y - w2.y;
    doc_.setPan(static_cast<int>(doc_.panX() + dx), static_cast<int>(doc_.panY() + dy));
    doc_.setUnderlayPan(static_cast<int>(doc_.underlayPanX() + dx),
                        static_cast<int>(doc_.underlayPanY() + dy));
    // The chain start's pixel position moved with the zoom.
    start_ = doc_.worldToWindow(startInPlan_);
    doc_.draw();
    // Refreshes the drawing preview or the hover cursor at the new scale.
    onHover(m);
}

void I2DScene::onRightDown(IInputMsg m)
{
    if (drawing_) {
        // A right press ends the chain; its release opens no menu.
        drawingEndedByRightPress_ = true;
        popupKind_ = POPUP_NONE;
        endDrawing();
        return;
    }
    start_ = at(m);
    panning_ = true;
    popupKind_ = POPUP_NONE;
    panStartX_ = doc_.panX();
    panStartY_ = doc_.panY();
    // The underlay's offset from the plan pan at the press, kept so that the underlay can follow
    // the pan without jumping.
    panUnderlayDeltaX_ = doc_.underlayPanX() - panStartX_;
    panUnderlayDeltaY_ = doc_.underlayPanY() - panStartY_;
}

void I2DScene::onRightDrag(IInputMsg m)
{
    if (!panning_)
        return;
    popupKind_ = POPUP_NONE;
    // Both points through the transform of the press, so the pan does not feed back.
    PlanTransform t = doc_.transform();
    t.panX = panStartX_;
    t.panY = panStartY_;
    const PlanPoint q = t.windowToWorld(at(m));
    const PlanPoint s = t.windowToWorld(start_);
    // The pan shifts by minus the world distance the cursor has travelled since the press.
    const int x = static_cast<int>(panStartX_ - (q.x - s.x));
    const int y = static_cast<int>(panStartY_ - (q.y - s.y));
    doc_.setPan(x, y);
    // When the underlay follows, it keeps the offset it had at the press.
    if (cadFollowsPan_)
        doc_.setUnderlayPan(x + panUnderlayDeltaX_, y + panUnderlayDeltaY_);
    doc_.draw();
}

void I2DScene::onRightUp(IInputMsg m)
{
    panning_ = false;
    // A release that is no click (it travelled) ends what the press began
    // here; otherwise the next right click would be taken for it.
    if (!isRightClickWithin(m, 3))
        drawingEndedByRightPress_ = false;
}

void I2DScene::onRightClick(IInputMsg m)
{
    // Stays as the result when nothing is hit.
    popupKind_ = POPUP_START;
    if (drawingEndedByRightPress_) {
        drawingEndedByRightPress_ = false;
        cursorKind_ = CURSOR_ARROW;
        // The click that ended a chain opens no menu and leaves drawing mode.
        popupKind_ = POPUP_NONE_AFTER_DRAW;
        drawing_ = false;
        doc_.draw();
        return;
    }
    const PlanPoint p = at(m);
    rightClickPoint_ = p;
    PlanHitTest hits = doc_.hits();
    if (const int window = hits.windowAt(p)) {
        doc_.draw();
        doc_.highlightWindow(window);
        popupKind_ = POPUP_WINDOW;
        rightClickedItem_ = {ClickedItem::WINDOW, window};
    } else if (const int door = hits.doorAt(p)) {
        doc_.draw();
        doc_.highlightDoor(door);
        popupKind_ = POPUP_DOOR;
        rightClickedItem_ = {ClickedItem::DOOR, door};
    } else {
        // Cleared first, so that a click on an empty spot leaves no stale item for the menu
        // commands.
        rightClickedItem_ = {};
        selectedWall_ = hits.wallAt(p, false);
        if (selectedWall_ >= 0) {
            doc_.highlightWall(selectedWall_);
            wallSelected_ = true;
            popupKind_ = POPUP_WALL;
            rightClickedItem_ = {ClickedItem::WALL, selectedWall_};
        }
    }
}

void I2DScene::leaveEveryMode()
{
    drawing_ = false;
    // Set so that the next drawing begins with a first point.
    firstPointPending_ = true;
    selectedWall_ = grabbedCorner_ = -1;
    wallSelected_ = wallDragging_ = wallEndDragging_ = panning_ = false;
    windowPlacementPending_ = doorPlacementPending_ = false;
    windowSelected_ = doorSelected_ = windowDragging_ = doorDragging_ = false;
    selectedWindow_ = selectedDoor_ = 0;
    cursorKind_ = CURSOR_ARROW;
    wallMoved_ = wallEndMoved_ = false;
    pressStepPending_ = false;
}

void I2DScene::dropSelection()
{
    selectedWall_ = grabbedCorner_ = -1;
    wallSelected_ = false;
    windowSelected_ = doorSelected_ = false;
    selectedWindow_ = selectedDoor_ = 0;
    // The right-clicked item goes too, since its id belongs to the replaced walls.
    rightClickedItem_ = {};
}

PlanWindow* I2DScene::clickedWindow(int* wall)
{
    // Resolves only after a right click that hit a window; the window is looked up by serial on
    // each call rather than held.
    if (rightClickedItem_.kind != ClickedItem::WINDOW)
        return nullptr;
    return doc_.plan().findWindow(rightClickedItem_.id, wall);
}

PlanDoor* I2DScene::clickedDoor(int* wall)
{
    if (rightClickedItem_.kind != ClickedItem::DOOR)
        return nullptr;
    return doc_.plan().findDoor(rightClickedItem_.id, wall);
}

