#pragma once

#include "input/EventTable.h"
#include "input/InputDispatcher.h"
#include "scene3d/net/I3DSceneNet.h"
#include "scene3d/interaction/ICursorPort.h"
#include "resource_library/IMaterialScriptLoader.h"
#include "scene3d/I3DSceneDraw.h"

#include <functional>
#include <string>

class IViewWindow;

// The 3D scene: its content (I3DSceneDraw) plus the state of the 3D view's
// interaction that the scene manager and the 3D view read, and the
// dispatcher that the 3D view's input goes to. UI thread only.
class I3DScene : public I3DSceneDraw, public IMaterialScriptLoader
{
public:
    // View modes.
    static constexpr int VIEW_FREE = 0, VIEW_TOP = 1, VIEW_ROAM = 2, VIEW_WALL_CUT = 4;

    I3DScene();
    ~I3DScene() override;

    InputDispatcher& dispatcher() { return dispatcher_; }

    // Starts the graphics side in the view window, becomes the library's
    // material script loader (until this scene goes), tells the bus the
    // window to wake (1004) and registers the input handlers; false when
    // graphics did not start.
    bool init(IViewWindow* view);
    // A model of the resource, placed by the drop that follows; its id
    // becomes placedModelId (-1 when it could not be made).
    int addModelByName(const std::string& resourceName);
    yake::graphics::ISceneNode* createSceneNode(const yake::math::Vector3& position, const std::string& name,
                                                const yake::math::Quaternion& orientation);
    // Reads a material script from the resource folders (the library's
    // packages bring them).
    void loadMaterialScript(const std::string& fileName) override;
    // Renders one frame and processes the bus.
    void redraw();
    int onUpdateBaked(MessagePtr message) { return I3DSceneDraw::onUpdateBaked(message); }

    // Adds the 3D view's 24 input filters in order, with the catch-all
    // afterInput, and the handler of every event and view mode. Once.
    void registerInputHandlers();
    bool handlersRegistered() const { return handlersRegistered_; }
    // After every input that matched a filter: the bus, then one frame
    // (neither between two steps of a roam walk).
    void afterInput();
    // A model dropped from the library follows the cursor until the release.
    void onResourceDropped(const std::string& resourceName);

    // View modes; each does nothing without any entity in the scene.
    void setFreeView();
    void setTopView();
    void setRoamView();
    // One walk step along the camera's own axes at unchanged height.
    void moveCamera(double dx, double dz);
    // The zoom of the free view: steps > 0 move away from the view direction.
    void zoom(int steps);
    // Held input ends: the mouse capture, the roam look's hidden cursor and
    // the held-button state go when the view loses focus or a menu or
    // dialog opens (the release may never reach the view).
    void endHeldInput();
    // Drag modes chosen from the model menu.
    bool anyDragMode() const { return moveMode || heightMode || turnMode || tiltMode; }
    void clearDragModes() { moveMode = heightMode = turnMode = tiltMode = false; }

    // Model operations of the commands and dialogs.
    void rotateModelByValue(int modelId, bool aboutVertical, float degrees);
    void deleteSelectedModel(int modelId);
    void setModelProperties(int modelId, bool castShadows, bool isStatic);
    // The property dialog's scale; 0, negative or not a number change nothing.
    void applyModelScale(int modelId, float scale);

    I3DSceneNet& net() { return net_; }
    EventTable& events() { return events_; }
    void setCursorPort(ICursorPort* port) { cursor_ = port; }
    ICursorPort* cursorPort() const { return cursor_; }

    // Handlers (event table). Public so the commands and tests reach them.
    void onLeftDown(IInputMsg& m);
    void onLeftUp(IInputMsg& m);
    void onLeftDrag(IInputMsg& m);
    void onTopLeftDrag(IInputMsg& m);
    void onMoveDrag(IInputMsg& m);
    void onHeightDrag(IInputMsg& m);
    void onRotateDrag(IInputMsg& m);
    void onPanDrag(IInputMsg& m);
    void onOrbitDrag(IInputMsg& m);
    void onTiltDrag(IInputMsg& m);
    void onRightClick(IInputMsg& m);
    void onTopRightClick(IInputMsg& m);
    void onRightDown(IInputMsg& m);
    void onTopRightDown(IInputMsg& m);
    void onRightDrag(IInputMsg& m);
    void onRightUp(IInputMsg& m);
    void onWheelZoom(IInputMsg& m);
    void onWheelFov(IInputMsg& m);
    void onDoubleClick(IInputMsg& m);
    void onTopDoubleClick(IInputMsg& m);
    void onWalkKey(IInputMsg& m);
    void onRoamLeftDown(IInputMsg& m);
    void onRoamLeftUp(IInputMsg& m);
    void onMouseLook(IInputMsg& m);
    void onWallCutLeftDown(IInputMsg& m);
    void onWallCutDrag(IInputMsg& m);
    void onWallCutLeftUp(IInputMsg& m);

    void setLoadingStartHook(std::function<void()> hook) { loadingStartHook_ = std::move(hook); }
    void setLoadingEndHook(std::function<void()> hook) { loadingEndHook_ = std::move(hook); }
    void setDragModeEndHook(std::function<void()> hook) { dragModeEndHook_ = std::move(hook); }
    void setRoamWalkHook(std::function<void()> hook) { roamWalkHook_ = std::move(hook); }
    // The wall cut's steps, given by the house in the scene.
    void setWallCutHooks(std::function<void(int, int)> begin, std::function<void(int, int)> drag,
                         std::function<void()> finish)
    {
        beginWallCut_ = std::move(begin);
        dragWallCut_ = std::move(drag);
        finishWallCut_ = std::move(finish);
    }
    void loadingStarted() { if (loadingStartHook_) loadingStartHook_(); }
    void loadingEnded() { if (loadingEndHook_) loadingEndHook_(); }

    // State the views, the commands and the scene manager read and write.
    float savedReflection = 0;
    ICursorPort::Point lastMouse;
    bool leftHeld = false;
    std::string pendingPicture;
    int pendingDropKind = -1;
    float topFov = 179.0f;
    bool walking = false;
    int selectedModel = -1;
    int placedModelId = -1;
    std::string placedResourceName;
    int viewMode = VIEW_FREE;
    bool walkStepActive = false;
    bool walkLoopRunning = false;
    bool moveMode = false, heightMode = false, turnMode = false, tiltMode = false;
    int placingMarker = -1;
    int dragModel = -1;
    int contextModel = -1;
    yake::math::Vector3 pivotPoint;
    int pivotModel = -1;
    bool pivotOnModel = false;
    ICursorPort::Point pressCursor;
    bool pressCursorValid = true;
    bool savePressCursor = true;
    float tiltSpeed = 1.0f, panSpeed = 1.0f;
    float referenceDistance = 850.0f;
    bool topRotationUnlocked = true;
    bool topRightClick = false;
    bool roamPoseSaved = false;
    yake::math::Vector3 roamPosition;
    yake::math::Quaternion roamOrientation;
    bool roamLeftHeld = false;
    bool wallCutStarted = false;
    int previousViewMode = VIEW_FREE;
    bool dropInProgress = false;
    bool mouseLookActive = false;
    float lookPressX = 0, lookPressY = 0;
    ICursorPort::Point lookCursor;

private:
    // Between two steps of a roam walk nothing is rendered.
    bool betweenWalkSteps() const { return viewMode == VIEW_ROAM && walkLoopRunning && !walkStepActive; }
    yake::math::Vector3 pivot() const;
    void setTopFieldOfView();
    void carryMove(int x, int y, bool raise);
    // The move or raise of dragModel: with the cursor, or carried with the
    // camera when it is the pivot model.
    void editDrag(int x, int y, bool raise);
    void startMouseLook(int x, int y);
    // The pending picture onto the house part under the cursor.
    void applyDroppedPicture(int x, int y);
    void roamToggleStep(int x, int y);
    void leavingView(int next);
    // The camera for a view-mode switch with the scene bounds; null (nothing
    // to do) without a camera or an entity. Held input ends first.
    yake::graphics::ICamera* viewModeCamera(yake::math::Vector3& lo, yake::math::Vector3& hi);
    static void setPerspective(yake::graphics::ICamera& camera);
    void highlightOff(int id) { if (id >= 0) setHighlight(id, false); }
    void capture() { if (cursor_) cursor_->captureMouse(); }
    void release() { if (cursor_) cursor_->releaseMouse(); }
    ICursorPort::Point screenCursor() const { return cursor_ ? cursor_->cursorPos() : ICursorPort::Point(); }

    InputDispatcher dispatcher_;
    I3DSceneNet net_;
    EventTable events_;
    bool handlersRegistered_ = false;
    bool materialLoaderRegistered_ = false;
    ICursorPort* cursor_ = nullptr;
    std::function<void()> loadingStartHook_, loadingEndHook_, dragModeEndHook_, roamWalkHook_;
    std::function<void(int, int)> beginWallCut_, dragWallCut_;
    std::function<void()> finishWallCut_;
};
