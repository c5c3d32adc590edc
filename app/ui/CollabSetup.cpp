/*
 * Hooks shared editing and talk into the application by chaining onto two of its hooks. When the
 * scene manager is created, the frame gets the prepare and leave commands plus an online check. At
 * login, the scene-edit service and the talk panel are each made once, and a connection-lost
 * handler is installed. backlog() holds one process-wide TalkBacklog; registerTalkBacklog adds it
 * to the network host, and every talk service made by the panel's factory receives it.
 */
#include "app/ui/CollabSetup.h"
#include "app/ui/ChainHook.h"

#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/ui/CInputTempUserName.h"
#include "collab/ui/CTalkDlg.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ui/CStorageDlg.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QPointer>

#include <memory>

namespace {

constexpr int ID_PREPARE_COLLABORATION = 32861, ID_LEAVE_COLLABORATION = 32862;

// One per process, like the host it is registered with.
std::shared_ptr<collab::TalkBacklog>& backlog()
{
    // A function-local static is initialised on first use and stays empty until
    // registerTalkBacklog fills it.
    static std::shared_ptr<collab::TalkBacklog> kept;
    return kept;
}

} // namespace

void registerTalkBacklog()
{
    // Later calls return here, so the backlog is added to the host under "talkbacklog" only once.
    if (backlog())
        return;
    backlog() = std::make_shared<collab::TalkBacklog>();
    collab::addNetService(collab::getNetClientHost(), backlog(), "talkbacklog");
}

void linkCollaborationCommands(CMainFrame& frame, ISceneMag& scenes, OnlineCheck online)
{
    // scenes is captured by reference, so the scene manager must outlive the frame's hook; the
    // flag is read at each call.
    frame.hooks().collaborating = [&scenes] { return scenes.collaborating; };
    frame.setCommandHandler(ID_PREPARE_COLLABORATION, [&frame, &scenes, online] {
        // An empty OnlineCheck skips the test, and the command proceeds as if online.
        if (online && !online()) {
            win::messageBox(CStorageDlg::kOffline);
            return;
        }
        // An ongoing session is left before the name dialog opens, so cancelling the dialog leaves
        // no session active.
        if (scenes.collaborating)
            scenes.leaveCollaboration();
        CInputTempUserName dialog(&frame);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        // The next scene opened joins the shared scene of its name and this password.
        scenes.collaborationPassword = dialog.narrowText();
        scenes.joined = false;
        scenes.collaborating = true;
    });
    frame.setCommandHandler(ID_LEAVE_COLLABORATION, [&scenes] { scenes.leaveCollaboration(); });
}

void endCollaborationOnLoss(CMainFrame& frame, ISceneMag& scenes)
{
    collab::logInfo("ClientHost", "shared editing ended: the server connection was lost.");
    scenes.leaveCollaboration();
    // The cast yields null when the frame has no talk panel or it is not a CTalkDlg, and the panel
    // step is then skipped.
    if (auto* panel = dynamic_cast<CTalkDlg*>(frame.talkPanel()))
        panel->dropAllContacts();
    win::messageBox(kConnectionLostText, kConnectionLostCaption);
}

void startSceneService(ISceneMag& scenes)
{
    auto service = std::make_shared<collab::ISceneNetService>();
    collab::addNetService(collab::getNetClientHost(), service, "editscene");
    scenes.setSceneNetService(service);
}

CTalkDlg* createTalkPanel(CMainFrame& frame)
{
    // The first callable makes each talk service with the shared backlog; the second registers a
    // made service on the host as "editscenetalk".
    auto* panel = new CTalkDlg(
        &frame, [] { return std::make_shared<collab::ITalkNetService>(backlog()); },
        [](const std::shared_ptr<collab::ITalkNetService>& service) {
            collab::addNetService(collab::getNetClientHost(), service, "editscenetalk");
        });
    // The library panel already set on the frame is passed back unchanged.
    frame.setSidePanels(frame.libraryPanel(), panel);
    return panel;
}

void installCollaboration(CDomivoApp& app)
{
    chainHook(app.hooks().createSceneManager, [](CMainFrame& frame) {
        if (ISceneMag* scenes = ISceneMag::getInstance())
            linkCollaborationCommands(frame, *scenes, [] {
                return !collab::getCurrentUserName().empty() && collab::getNetClientHost().connected();
            });
    });
    chainHook(app.hooks().onLogInOk, [](CMainFrame& frame) {
        ISceneMag* scenes = ISceneMag::getInstance();
        // The service is started only when the 3D scene has none, so running the login hook again
        // adds no second one.
        if (scenes && !scenes->get3DScene().net().service())
            startSceneService(*scenes);
        if (!frame.talkPanel())
            createTalkPanel(frame);
        // The QPointer becomes null if the frame is destroyed before the connection drops, and the
        // handler then does nothing.
        QPointer<CMainFrame> alive(&frame);
        collab::getNetClientHost().setConnectionLostHandler([alive] {
            ISceneMag* scenes = ISceneMag::getInstance();
            if (alive && scenes)
                endCollaborationOnLoss(*alive, *scenes);
        });
    });
}
