/*
 * Ties the main frame to the 3D scene's interaction. The constructor installs the view-mode and
 * roam-walk hooks and the tool-bar hook, and subscribes four furniture messages on the message
 * bus. Several of these capture `this`, so the destructor takes them all back. The frame hooks are
 * cleared only while the frame still exists. Each furniture handler first clears the drag modes,
 * so that only one mode is on at a time. Each returns 1 once it has acted and 0 when the user
 * cancels.
 */
#include "app/ui/SceneInteractionLink.h"
#include "app/ui/ChainHook.h"

#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/WalkTarget.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/corelane/ILight.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ui/CRotateTypeChoose.h"
#include "scene3d/ui/CSetLightDlg.h"

namespace {

// The 3D scene as the frame's walk loop drives it.
class SceneWalkTarget : public WalkTarget
{
public:
    // Walk state lives in the scene's own flags; this object holds no state of its own and must
    // not outlive the scene.
    explicit SceneWalkTarget(I3DScene& scene) : scene_(scene) {}
    bool walking() const override { return scene_.walking; }
    void setWalking(bool on) override { scene_.walking = on; }
    void setWalkLoopActive(bool on) override { scene_.walkLoopRunning = on; }
    void setCameraMoving(bool on) override { scene_.walkStepActive = on; }
    void moveCamera(double dx, double dz) override { scene_.moveCamera(dx, dz); }

private:
    I3DScene& scene_;
};

} // namespace

SceneInteractionLink::SceneInteractionLink(CMainFrame& frame, ISceneMag& scenes)
    : frame_(frame), frameAlive_(&frame), scenes_(scenes), walkTarget_(std::make_unique<SceneWalkTarget>(scenes.get3DScene()))
{
    I3DScene& scene = scenes.get3DScene();
    // Mode 1 gives the top view and mode 2 the roam view; any other value, such as 0 or 3, gives
    // the free view.
    frame.hooks().setViewMode = [&scene](int mode) {
        if (mode == 1)
            scene.setTopView();
        else if (mode == 2)
            scene.setRoamView();
        else
            scene.setFreeView();
    };
    // Captures `this`, which is why the destructor clears a roam-walk hook.
    scenes.setRoamWalkHook([this] { frame_.walkLoop(*walkTarget_); });
    scene.setDragModeEndHook([this] {
        if (CMuneDlg* bar = frame_.toolBar())
            bar->setCurrentButton(-2); // no button current, the usable set kept
    });
    // The tool bar may not exist yet, so the hook is set now if it does and again once the panels
    // are created.
    auto toolBarHook = [this, &scene] {
        if (CMuneDlg* bar = frame_.toolBar())
            bar->setBeforeCommandHook([&scene] { scene.clearDragModes(); });
    };
    toolBarHook();
    // The tool bar is made with the panels, after the scene manager.
    chainHook(frame.hooks().panelsCreated, toolBarHook);
    // Without a bus, the four tool-bar messages are simply never handled.
    if (MessageService* bus = MessageService::getInstance()) {
        bus->subscribe(this, MSG_TOOL_DELETE_FURNITURE, &SceneInteractionLink::onRemoveAllFurniture);
        bus->subscribe(this, MSG_TOOL_MOVE_FURNITURE, &SceneInteractionLink::onMoveFurniture);
        bus->subscribe(this, MSG_TOOL_ROTATE_FURNITURE, &SceneInteractionLink::onRotateFurniture);
        bus->subscribe(this, MSG_TOOL_ADJUST_HEIGHT, &SceneInteractionLink::onAdjustHeight);
    }
}

SceneInteractionLink::~SceneInteractionLink()
{
    // Unregistered before anything else, so that no message reaches a handler of this object once
    // destruction has begun.
    if (MessageService* bus = MessageService::getInstance())
        for (int id : {MSG_TOOL_DELETE_FURNITURE, MSG_TOOL_MOVE_FURNITURE, MSG_TOOL_ROTATE_FURNITURE,
                       MSG_TOOL_ADJUST_HEIGHT})
            bus->unregisterHandler(id, this);
    I3DScene& scene = scenes_.get3DScene();
    // These scene hooks capture `this` and are cleared whether or not the frame still exists.
    scene.setDragModeEndHook(nullptr);
    scene.setRoamWalkHook(nullptr);
    // A closed frame has deleted itself; touching its hooks or tool bar would reach freed memory.
    if (!frameAlive_)
        return;
    frame_.hooks().setViewMode = nullptr;
    if (CMuneDlg* bar = frame_.toolBar())
        bar->setBeforeCommandHook(nullptr);
}

int SceneInteractionLink::onRemoveAllFurniture(MessagePtr)
{
    // Answering No returns 0 and leaves the scene untouched.
    if (win::messageBox(kRemoveAllQuestion, "提示", win::MB_YESNO) == win::IDNO)
        return 0;
    I3DScene& scene = scenes_.get3DScene();
    // Held input ends first, and the selected, dragged and context indices are reset to -1.
    // Afterwards nothing points at a model that is about to be removed.
    scene.endHeldInput();
    scene.selectedModel = scene.dragModel = scene.contextModel = -1;
    scene.removeModels();
    scene.renderFrame();
    // Pending bus messages are run right away, after the removal and the new frame.
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
    return 1;
}

int SceneInteractionLink::onMoveFurniture(MessagePtr)
{
    I3DScene& scene = scenes_.get3DScene();
    // Clearing first keeps move from stacking on a turn, tilt or height mode.
    scene.clearDragModes();
    scene.moveMode = true;
    return 1;
}

int SceneInteractionLink::onRotateFurniture(MessagePtr)
{
    CRotateTypeChoose dialog(&frame_);
    // Returns 0, with the modes untouched, when the dialog is cancelled or neither direction is
    // ticked.
    if (runDialog(dialog) != QDialog::Accepted || (!dialog.horizontal() && !dialog.vertical()))
        return 0;
    I3DScene& scene = scenes_.get3DScene();
    scene.clearDragModes();
    // When both directions are ticked, horizontal wins and the turn mode is set.
    if (dialog.horizontal())
        scene.turnMode = true;
    else
        scene.tiltMode = true;
    return 1;
}

int SceneInteractionLink::onAdjustHeight(MessagePtr)
{
    I3DScene& scene = scenes_.get3DScene();
    scene.clearDragModes();
    scene.heightMode = true;
    return 1;
}

void SceneInteractionLink::setLights()
{
    CSetLightDlg dialog(&frame_);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    I3DScene& scene = scenes_.get3DScene();
    // The dialog's values are three RGB triples, all with alpha 1: 0 to 2 for ambient, 3 to 5 for
    // specular and 6 to 8 for diffuse. For example, colour(3) reads values 3, 4 and 5.
    auto colour = [&](int first) {
        return yake::math::Color(dialog.value(first), dialog.value(first + 1), dialog.value(first + 2), 1);
    };
    // A missing world or camera light skips only its own colours; the redraw still follows.
    if (auto world = scene.getWorld())
        world->setAmbientLight(colour(0));
    if (yake::graphics::ILight* light = scene.getCameraLight()) {
        light->setSpecularColor(colour(3));
        light->setDiffuseColor(colour(6));
    }
    scene.redraw();
}
