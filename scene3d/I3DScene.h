#pragma once

#include "input/InputDispatcher.h"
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

    // Starts the graphics side in the view window, tells the bus the window
    // to wake (1004) and registers the input handlers; false when graphics
    // did not start.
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

    // The input handlers of the 3D view's interaction (camera, selection,
    // dragging) are registered here once they exist.
    void registerInputHandlers() {}
    // Places a dropped model; the placement with its marker comes with the
    // 3D interaction.
    void onResourceDropped(const std::string& resourceName) { addModelByName(resourceName); }

    void setLoadingStartHook(std::function<void()> hook) { loadingStartHook_ = std::move(hook); }
    void setLoadingEndHook(std::function<void()> hook) { loadingEndHook_ = std::move(hook); }
    void setDragModeEndHook(std::function<void()> hook) { dragModeEndHook_ = std::move(hook); }
    void setRoamWalkHook(std::function<void()> hook) { roamWalkHook_ = std::move(hook); }
    void loadingStarted() { if (loadingStartHook_) loadingStartHook_(); }
    void loadingEnded() { if (loadingEndHook_) loadingEndHook_(); }

    // State the views and the scene manager read and write.
    int viewMode = VIEW_FREE;
    int previousViewMode = VIEW_FREE;
    bool walking = false;
    bool walkLoopRunning = false;
    bool walkStepActive = false;
    bool dropInProgress = false;
    int placingMarker = -1;
    int selectedModel = -1;
    int dragModel = -1;
    int contextModel = -1;
    int placedModelId = -1;
    std::string pendingPicture;
    int pendingDropKind = 0;
    bool roamPoseSaved = false;
    bool topRotationUnlocked = false;
    bool topRightClick = false;
    bool moveMode = false, heightMode = false, turnMode = false, tiltMode = false;

private:
    InputDispatcher dispatcher_;
    std::function<void()> loadingStartHook_, loadingEndHook_, dragModeEndHook_, roamWalkHook_;
};
