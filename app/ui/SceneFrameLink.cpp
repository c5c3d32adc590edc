/*
 * Connects the scene manager to the main frame. The hooks for an opened plan and an opened scene
 * switch the child window, the tool bar's panel mode and the title. One SceneSaveFlow is shared by
 * every save, save-as, new-scene and house-display handler and by the hooks that reach it. The
 * remaining hooks handle wall cutting, the loading box and the camera ratio.
 */
#include "app/ui/SceneFrameLink.h"

#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "plan2d/doc/I2DScene.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSaveFlow.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/ui/HouseNodeCommands.h"
#include "scene3d/ui/SaveSceneFileDlg.h"
#include "resource_library/thumbnail/Thumbnail.h"

#include <memory>

namespace {

// Frame command numbers handled by the shared save flow and the reflectivity command.
constexpr int ID_SAVE = 32883, ID_SAVE_AS = 32783, ID_NEW_SCENE = 32899, ID_REFLECTIVITY = 32909;
// Each of these is bound to its own handler, which passes the id to the flow so that one function
// serves all of them.
constexpr int kHouseDisplayCommands[] = {32866, 32867, 32869, 32870, 32872, 32873};

// False when there is no library or the name is empty, so an unnamed scene or plan is never
// treated as a library item.
bool inLibrary(const std::string& name)
{
    ResourceMag* library = ResourceMag::Instance();
    return library && !name.empty() && library->registry().hasResource(name);
}

} // namespace

void linkSceneToFrame(CMainFrame& frame, ISceneMag& scenes)
{
    I3DScene& scene = scenes.get3DScene();
    // A plan always brings the plan child forward with panel mode 2. The title changes only when
    // the plan is a library resource.
    scenes.setPlanOpenedHook([&frame, &scenes] {
        frame.activateChild(CMainFrame::PlanChild);
        if (CMuneDlg* bar = frame.toolBar())
            bar->setPanelMode(2);
        if (inLibrary(scenes.planName))
            frame.setWindowTitle(frame.planTitle());
    });
    // A scene that is not in the library changes nothing at all. Otherwise the 3D child comes
    // forward with panel mode 3, and a library plan is marked unchanged.
    scenes.setSceneOpenedHook([&frame, &scenes] {
        if (!inLibrary(scenes.sceneName))
            return;
        frame.activateChild(CMainFrame::View3DChild);
        if (CMuneDlg* bar = frame.toolBar())
            bar->setPanelMode(3);
        frame.setWindowTitle(frame.title3D());
        if (inLibrary(scenes.planName))
            scenes.get2DScene().document().setDirty(false);
    });
    // The scene commands live as long as the frame's handlers that hold them.
    auto flow = std::make_shared<SceneSaveFlow>(scenes);
    // A cancelled dialog returns false and leaves the choice untouched, so the flow gets nothing
    // to save under.
    flow->chooseSaveAs = [&frame](SaveAsChoice& choice) {
        SaveSceneFileDlg dialog(&frame);
        if (runDialog(dialog) != QDialog::Accepted)
            return false;
        choice = {dialog.houseName, dialog.sceneName, dialog.picturePath};
        return true;
    };
    // Library thumbnails are made as JPEG through LibraryThumbnail::makeJpeg.
    flow->thumbnail = LibraryThumbnail::makeJpeg;
    flow->afterSaveAs = [&frame] {
        CMuneDlg* bar = frame.toolBar();
        // The plan title is used only while the tool bar is in panel mode 2; with no tool bar, or
        // in any other mode, the 3D title is used.
        frame.setWindowTitle(bar && bar->panelMode() == 2 ? frame.planTitle() : frame.title3D());
    };
    flow->afterNewScene = [&frame] { frame.setWindowTitle(frame.planTitle()); };
    // Yes runs the save command; a failed or cancelled save keeps the open scene.
    scenes.setSaveBeforeReplaceHook([flow](const std::string& name) { return flow->saveBeforeReplace(name); });
    CMainFrame::SceneHooks& hooks = frame.hooks();
    // Every lambda holding `flow` by copy keeps it alive, so the flow lasts as long as the
    // longest-lived of these hooks and handlers.
    hooks.buildHouseIfChanged = [flow] { flow->buildHouseIfChanged(); };
    hooks.saveForClose = [flow] { return flow->saveForClose(); };
    hooks.sceneHoldsWork = [&scenes] { return scenes.holdsWork(); };
    frame.setCommandHandler(ID_SAVE, [flow] { flow->save(); });
    frame.setCommandHandler(ID_SAVE_AS, [flow] { flow->saveAs(); });
    frame.setCommandHandler(ID_NEW_SCENE, [flow] { flow->newScene(); });
    for (int id : kHouseDisplayCommands)
        frame.setCommandHandler(id, [flow, id] { flow->houseDisplayCommand(id); });
    // Scene and frame are captured by reference; both must outlive the handler.
    frame.setCommandHandler(ID_REFLECTIVITY, [&frame, &scene] { HouseNodeCommands::setReflectivity(scene, &frame); });
    // The cut callbacks receive integer points, which are converted to floats for the scene.
    scene.setWallCutHooks([&scene](int x, int y) { scene.beginWallCut(float(x), float(y)); },
                          [&scene](int x, int y) { scene.dragWallCut(float(x), float(y)); },
                          [&scene] { scene.finishWallCut(); });
    scene.setLoadingStartHook([&frame] { frame.showLoadingBox(); });
    scene.setLoadingEndHook([&frame] { frame.hideLoadingBox(); });
    // The camera ratio is handled by the 3D scene itself, through this frame hook.
    frame.hooks().updateCameraRatio = [&scene] { scene.updateCameraRatio(); };
}
