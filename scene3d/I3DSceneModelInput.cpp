// The 3D view's model edits: selecting, dragging, lifting and turning models,
// the wall cut, and the model commands.
#include "scene3d/I3DScene.h"
#include "scene3d/I3DSceneEvents.h"

#include "bus/MessageService.h"
#include "folders/folderMag.h"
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

// Starts a possible model grab. It clears the earlier selection, context highlight and placement
// marker, captures the mouse and records the press point that later drags measure from. A house
// part or empty space leaves nothing selected, and so does a model whose lock attempt returns -1.
void I3DScene::onLeftDown(IInputMsg& m)
{
    highlightOff(contextModel);
    placingMarker = selectedModel = dragModel = -1;
    capture();
    leftHeld = true;
    lastMouse = {m.x, m.y};
    // The press position is kept only when savePressCursor is set; carryMove later puts the cursor
    // back on this point.
    if (savePressCursor) {
        pressCursor = screenCursor();
        pressCursorValid = true;
    }
    const int id = pickModel(m.x, m.y);
    if (id < 0 || isHousePart(id))
        return;
    // The lock is tried before the model becomes draggable, so a model this attempt cannot lock is
    // never highlighted or dragged from here.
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
    // Kind 4 marks a dropped picture; the drop state is cleared whether or not the picture could
    // be applied.
    if (pendingDropKind == 4) {
        applyDroppedPicture(m.x, m.y);
        dropInProgress = false;
        pendingDropKind = -1;
    }
    // A placed model is announced only on release, so the positions it passes through while
    // following the cursor are never sent as additions.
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
    // With a network session the selection goes to finishDrag, which announces the moves and turns
    // that were only recorded during the drag; offline the selection is simply dropped.
    if (net_.isActive())
        net_.finishDrag(selectedModel);
    else
        selectedModel = -1;
}

void I3DScene::applyDroppedPicture(int x, int y)
{
    const int part = pickEntity(x, y);
    // Only house parts take pictures; a part number is turned into a node only after isHousePart
    // accepts it.
    yake::graphics::ISceneNode* node = part >= 0 && isHousePart(part) ? getModelNode(part) : nullptr;
    if (!node)
        return; // dropped on a model or on nothing: discarded
    float ratio = 0;
    std::string why;
    // A picture the engine does not hold comes from the library's picture folder.
    if (!house().pictureRatio(pendingPicture, folderMag::Instance().getFolder("pic"), ratio, why)) {
        yake::logging::logger::instance().log(yake::logging::level_error, "Scene",
                                              "the picture " + pendingPicture + " was not applied: " + why);
        return;
    }
    // 1 m wide, keeping the picture's proportions.
    house().setPartTexture(node->getName(), pendingPicture);
    setPartTextureTransform(node, 1, ratio, 0, 0, 0);
    net_.sendModelTextureChange(part, pendingPicture, 1, ratio, 0, 0, 0);
}

void I3DScene::onLeftDrag(IInputMsg& m)
{
    // In a drag mode the event goes to the move, height or turn handler, and the camera stays put
    // while a model is being dragged. Otherwise a pending placement follows the cursor, or a held
    // button zooms by the vertical travel and then orbits.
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
        // Negative coordinates leave the marker where it is, but afterModelMoved still runs for
        // the placed model.
        if (m.x >= 0 && m.y >= 0)
            dragModelUnderCursor(placingMarker, m.x, m.y, false);
        afterModelMoved(getModelNode(placedModelId));
        return;
    }
    if (!leftHeld)
        return;
    zoom(m.y - lastMouse.y);
    onOrbitDrag(m);
}

void I3DScene::onTopLeftDrag(IInputMsg& m)
{
    if (anyDragMode()) {
        // The top view dispatches only moves and turns or tilts; a height drag mode falls through
        // to the code below.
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
    // Each pixel of horizontal travel turns the camera by kPi/500 about the downward axis, so 500
    // px give a half turn; dy changes the field of view instead.
    if (topRotationUnlocked)
        camera->rotate(Quaternion::fromAngleAxis(static_cast<float>(dx) / 500 * kPi, Vector3(0, -1, 0)));
    if (dy != 0) {
        topFov = interaction::topFovAfterDrag(topFov, dy);
        setTopFieldOfView();
    }
    updateView(camera);
}

// Moves the camera and the dragged model together, keeping the model at its offset from the eye.
// The cursor is held at the press point: when it has left that point it is put back and lastMouse
// is reset to the anchor, so each delta is measured from the same place.
void I3DScene::carryMove(int x, int y, bool raise)
{
    ICamera* camera = getCamera();
    if (!camera)
        return;
    Vector3 model;
    getModelPosition(dragModel, model);
    const Vector3 eye = camera->getPosition();
    // A function-local static, shared by every call; it takes lastMouse only on the first call
    // after a press that saved the cursor.
    static ICursorPort::Point carryAnchor;
    if (pressCursorValid) {
        carryAnchor = lastMouse;
        pressCursorValid = false;
    }
    const int dx = x - lastMouse.x, dy = y - lastMouse.y;
    // Screen y grows downward, so moving the mouse up gives a positive up and lifts the camera.
    const int up = lastMouse.y - y;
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
        moveCameraRelative(Vector3(static_cast<float>(dx), static_cast<float>(up), 0));
        after = camera->getPosition();
        // The lift keeps the camera's original z, and the plain move below keeps its original y,
        // so each drag changes only two axes.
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
        net_.sendMove(dragModel, false); // recorded; the release announces it
    // The pivot follows the model so that orbiting stays centred on it.
    getModelPosition(dragModel, pivotPoint);
}

void I3DScene::editDrag(int x, int y, bool raise)
{
    const int d = dragModel;
    // A model that is not the pivot, or any model while the pivot is elsewhere, follows the point
    // under the cursor; only the pivot model itself is carried with the camera.
    if (d != pivotModel || !pivotOnModel) {
        if (x >= 0 && y >= 0)
            dragModelUnderCursor(d, x, y, raise);
        if (net_.isActive())
            net_.sendMove(d, false); // recorded; the release announces it
    } else {
        carryMove(x, y, raise);
    }
    afterModelMoved(getModelNode(d));
}

void I3DScene::onMoveDrag(IInputMsg& m)
{
    // Moves stop on models that isLocked reports, while height drags check checkEditable for -1.
    if (dragModel == -1 || net_.isLocked(dragModel))
        return;
    editDrag(m.x, m.y, false);
}

void I3DScene::onHeightDrag(IInputMsg& m)
{
    // During placement a height drag lifts the marker only; afterModelMoved is not called.
    if (placingMarker != -1) {
        if (m.x >= 0 && m.y >= 0)
            dragModelUnderCursor(placingMarker, m.x, m.y, true);
        return;
    }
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
    // A tilt takes 400 px of vertical travel per full turn and a turn takes 600 px of horizontal
    // travel, so dx = 150 turns the model by 90 degrees.
    const Quaternion q = tiltMode ? rotateNode(node, false, static_cast<float>(dy) / 400 * 360)
                                  : rotateNode(node, true, static_cast<float>(dx) / 600 * 360);
    net_.sendRotate(dragModel, false, q); // recorded; the release announces it
    afterModelMoved(node);
}

void I3DScene::onResourceDropped(const std::string& resourceName)
{
    highlightOff(contextModel);
    // The roam view accepts no drops. Otherwise the model is built between loadingStarted and
    // loadingEnded, highlighted and kept, so left drags move it and the left release sends the
    // addition; a negative id leaves placingMarker at -1.
    if (viewMode == VIEW_ROAM) {
        placingMarker = placedModelId = -1;
        return;
    }
    loadingStarted();
    const int id = createModelFromResource(resourceName);
    loadingEnded();
    setHighlight(id, true);
    placedModelId = id;
    placedResourceName = resourceName;
    placingMarker = id >= 0 ? interaction::kPlacingId : -1;
}

void I3DScene::onRightClick(IInputMsg& m)
{
    // A right click ends any drag mode, running the end hook first.
    if (anyDragMode()) {
        if (dragModeEndHook_)
            dragModeEndHook_();
        clearDragModes();
    }
    if (contextModel != -1) {
        highlightOff(contextModel);
        redraw();
    }
    contextModel = pickEntity(m.x, m.y);
    if (contextModel == -1)
        return;
    // A locked entity leaves neither a context model nor a selection.
    if (net_.isLocked(contextModel)) {
        selectedModel = -1;
        contextModel = -1;
    } else {
        setHighlight(contextModel, true);
    }
}

void I3DScene::onTopRightClick(IInputMsg& m)
{
    // The flag marks the click as coming from the top view before the shared handling.
    topRightClick = true;
    onRightClick(m);
}

void I3DScene::onRightUp(IInputMsg&)
{
    release();
    if (anyDragMode()) {
        if (dragModeEndHook_)
            dragModeEndHook_();
        clearDragModes();
    }
}

// Prepares a wall cut like a left press, clearing the selection and capturing the mouse, and
// passes the press point to beginWallCut_ when it is set.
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
    // Drag points are passed on only after a wall-cut press.
    if (wallCutStarted && dragWallCut_)
        dragWallCut_(m.x, m.y);
}

void I3DScene::onWallCutLeftUp(IInputMsg&)
{
    release();
    // The view mode from before the cut comes back before finishWallCut_ runs.
    viewMode = previousViewMode;
    if (finishWallCut_)
        finishWallCut_();
}

// --- Model operations ----------------------------------------------------------

void I3DScene::rotateModelByValue(int modelId, bool aboutVertical, float degrees)
{
    // Rotates locally only; nothing is sent to the network from here.
    if (yake::graphics::ISceneNode* node = getModelNode(modelId))
        rotateNode(node, aboutVertical, degrees);
}

void I3DScene::deleteSelectedModel(int modelId)
{
    // With a session the removal is sent between a lock request and a release and is not done
    // here; offline the model is removed directly.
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
    // The properties follow the same pattern as removal: with a session they are sent under a
    // lock, offline they are set directly.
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
    // Values that scaleApplies rejects are ignored; with a session the scale is sent without a
    // lock request.
    if (!interaction::scaleApplies(scale))
        return;
    if (net_.isActive()) {
        net_.sendScale(modelId, scale);
        return;
    }
    scaleModel(modelId, scale);
}
