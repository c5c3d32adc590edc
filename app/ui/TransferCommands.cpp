#include "app/ui/TransferCommands.h"
#include "app/ui/ChainHook.h"

#include <memory>

#include <QDialog>

#include "app/ui/CDomivoApp.h"
#include "app/ui/CListCtrlEx.h"
#include "app/ui/CMainFrame.h"
#include "collab/FileTransferServiceHolder.h"
#include "collab/INetClientHost.h"
#include "collab/ResourceList.h"
#include "collab/ResourceMagTransferLibrary.h"
#include "collab/ui/CTranslateProgress.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/INetSubject.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CChooseResourceDialog.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneNetPort.h"

namespace {

collab::FileTransferServiceHolder* holder_ = nullptr;
SceneNetPort* scenePort_ = nullptr; // the open scene manager's, while there is one

// The library's resource chooser: for uploads over the library's folder tree,
// for downloads over the server's resources (no tree).
std::vector<std::string> chooseResources(QWidget* parent, bool download,
                                         const std::vector<std::pair<std::string, std::string>>& offered)
{
    CChooseResourceDialog dialog(*ResourceMag::Instance(), parent);
    dialog.showLibrary = !download;
    dialog.offer(offered);
    if (runDialog(dialog) != QDialog::Accepted)
        return {};
    return dialog.chosenNames();
}

TransferChooser& chooser()
{
    static TransferChooser c = chooseResources;
    return c;
}

// The description list has arrived (or ended without one): choose and queue.
class DownloadChooser : public INetSubject {
public:
    explicit DownloadChooser(CMainFrame& frame) : frame_(frame) {}
    void update() override
    {
        std::vector<std::pair<std::string, std::string>> items;
        std::vector<collab::ResourceListEntry> entries;
        std::string why;
        // An empty file (no list this time) reads as no entries.
        if (!collab::readResourceList(holder_->service().descriptionListPath(), entries, why))
            collab::logInfo("Transfer", "resource list refused: " + why);
        for (const auto& e : entries)
            items.emplace_back(e.name, e.caption);
        for (const auto& name : chooser()(&frame_, true, items))
            holder_->queueDownload(name);
    }

private:
    CMainFrame& frame_;
};

} // namespace

collab::FileTransferServiceHolder* transferHolder()
{
    return holder_;
}

void setTransferChooser(TransferChooser c)
{
    chooser() = c ? std::move(c) : TransferChooser(chooseResources);
}

void createTransfer(CMainFrame& frame)
{
    if (holder_)
        return;
    auto* list = CTranslateProgress::getInstance(&frame, [](QWidget* parent) {
        auto* l = new CListCtrlEx(parent);
        l->setProgressColumn(1);
        return l;
    });
    static collab::ResourceMagTransferLibrary library;
    holder_ = &collab::FileTransferServiceHolder::getInstance(&library, list);
    holder_->setUserMessage([](const std::string& text) { win::messageBox(text); });
    holder_->service().setPlacer([](const std::string& name) {
        if (scenePort_)
            scenePort_->placeWaiting(name);
    });
    list->setTickHook([] { holder_->service().checkTimeouts(collab::IFileTransferService::Clock::now()); });

    frame.hooks().queueDownload = [](const std::string& name) { holder_->queueDownload(name); };
    frame.setCommandHandler(CMainFrame::ID_UPLOAD_RESOURCE, [&frame] {
        for (const auto& name : chooser()(&frame, false, {}))
            holder_->queueUpload(name);
    });
    static std::unique_ptr<DownloadChooser> subject;
    subject = std::make_unique<DownloadChooser>(frame);
    frame.setCommandHandler(CMainFrame::ID_DOWNLOAD_RESOURCE,
                            [] { holder_->service().downloadResources(subject.get()); });
}

void installTransfer(CDomivoApp& app)
{
    chainHook(app.hooks().onLogInOk, [](CMainFrame& frame) {
        // Made with the panels: by then the folder table of the working folder
        // is read, so the package folder is known when the service starts.
        chainHook(frame.hooks().panelsCreated, [&frame] { createTransfer(frame); });
    });
}

void linkTransferToScene(ISceneMag& scenes)
{
    auto fetch = [](const std::string& name) {
        if (!holder_)
            return;
        holder_->service().addWaitingFetch(name);
        holder_->service().requestResource(name);
    };
    scenes.setFetchResourceHook(fetch);
    // A collaborator's model whose resource is missing here waits, is fetched,
    // and is placed once the resource has arrived.
    scenePort_ = &scenes.netPort();
    scenePort_->setHasResource(
        [](const std::string& name) { return ResourceMag::Instance()->registry().hasResource(name); });
    scenePort_->setFetch(fetch);
}

void unlinkTransferFromScene()
{
    scenePort_ = nullptr;
}
