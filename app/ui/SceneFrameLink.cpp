#include "app/ui/SceneFrameLink.h"

#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

namespace {

constexpr const char* kSaveQuestion = "是否保存场景？";

bool inLibrary(const std::string& name)
{
    ResourceMag* library = ResourceMag::Instance();
    return library && !name.empty() && library->registry().hasResource(name);
}

} // namespace

void linkSceneToFrame(CMainFrame& frame, ISceneMag& scenes)
{
    I3DScene& scene = scenes.get3DScene();
    scenes.setPlanOpenedHook([&frame, &scenes] {
        frame.activateChild(CMainFrame::PlanChild);
        if (CMuneDlg* bar = frame.toolBar())
            bar->setPanelMode(2);
        if (inLibrary(scenes.planName))
            frame.setWindowTitle(frame.planTitle());
    });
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
    // Yes saves the open scene where it came from (a scene never saved gets
    // its name from the save command); a failed save keeps it open.
    scenes.setSaveBeforeReplaceHook([&scenes](const std::string& name) {
        if (win::messageBox(kSaveQuestion, ISceneMag::kCaption, win::MB_YESNO) == win::IDNO)
            return true;
        return name.empty() || scenes.saveScene({}, "", "");
    });
    scene.setLoadingStartHook([&frame] { frame.showLoadingBox(); });
    scene.setLoadingEndHook([&frame] { frame.hideLoadingBox(); });
    frame.hooks().updateCameraRatio = [&scene] { scene.updateCameraRatio(); };
}
