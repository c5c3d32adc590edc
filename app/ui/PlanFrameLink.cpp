/*
 * Wires the 2D plan scene into the main frame. Wall count, wall drawing, undo and redo become
 * frame hooks that reach the scene through captured references. A command handler runs the DXF
 * underlay import.
 */
#include "app/ui/PlanFrameLink.h"

#include "app/ui/C2DHomeView.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CMainFrame.h"
#include "plan2d/doc/I2DScene.h"
#include "scene3d/ISceneMag.h"

#include <QDir>

namespace {

constexpr int ID_IMPORT_DXF = 32884;

} // namespace

void importCadUnderlay(CMainFrame& frame, ISceneMag& scenes)
{
    // The folder is taken before the dialog so that it can be put back on every path, whether a
    // file was chosen or not.
    const QString workingFolder = QDir::currentPath();
    std::string path;
    if (frame.chooseOpenFile("AutoCad2000/2004/2007 (*.dxf)", path)) {
        // The drawing is centred on the plan view's middle: the view shows
        // first, so that it has its size whichever view was current.
        frame.OnCommand(CMainFrame::ID_SHOW_PLAN);
        // When the plan child or its 2D view is missing, the document is not taken and the load
        // still goes ahead.
        if (CChildFrame* child = frame.childFrame(CMainFrame::PlanChild))
            if (auto* view = dynamic_cast<C2DHomeView*>(child->view()))
                view->takeDocument();
        I2DScene& scene = scenes.get2DScene();
        // Set before the load, so the underlay moves with the plan as soon as it appears.
        scene.setCadFollowsPan(true);
        scene.document().loadCadUnderlay(path);
        QDir::setCurrent(workingFolder); // the reader's log goes to the working folder
        // Drawing comes after the folder is restored, so the redraw runs in the original working
        // folder.
        scene.document().draw();
    }
    QDir::setCurrent(workingFolder);
}

void linkPlanToFrame(CMainFrame& frame, ISceneMag& scenes)
{
    I2DScene& scene = scenes.get2DScene();
    CMainFrame::SceneHooks& hooks = frame.hooks();
    // Each hook holds the scene by reference: the 2D scene must outlive the frame's hooks.
    hooks.planWallCount = [&scene] { return static_cast<int>(scene.document().plan().walls().size()); };
    hooks.startWallDrawing = [&scene] { scene.startDrawing(); };
    // Besides ending the drawing, this puts the plan view back to the arrow cursor, but only when
    // the plan child exists.
    hooks.endWallDrawing = [&frame, &scene] {
        scene.endDrawing();
        if (CChildFrame* child = frame.childFrame(CMainFrame::PlanChild))
            C2DHomeView::setArrowCursor(child->view());
    };
    hooks.undoPlan = [&scene] { scene.undo(); };
    hooks.redoPlan = [&scene] { scene.redo(); };
    frame.setCommandHandler(ID_IMPORT_DXF, [&frame, &scenes] { importCadUnderlay(frame, scenes); });
}
