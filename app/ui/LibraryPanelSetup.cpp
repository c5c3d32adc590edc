#include "app/ui/LibraryPanelSetup.h"
#include "app/ui/ChainHook.h"

#include "config/ConfigManager.h"
#include "app/ui/BaseView.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "folders/folderMag.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CProgressShowDlg.h"
#include "resource_library/ui/CStorageDlg.h"
#include "app/ui/OpenPackageCommand.h"
#include "app/ui/TransferCommands.h"
#include "resource_library/ui/FileTransferStorageNet.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace {

// The plan or 3D view under a screen point.
QWidget* viewAt(const QPoint& global)
{
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (auto* view = dynamic_cast<BaseView*>(w))
            return view;
    return nullptr;
}

} // namespace

CStorageDlg* createLibraryPanel(CMainFrame& frame)
{
    // The library reads its files through the folder table of the working
    // folder (the current one); the frame reads the same table when it
    // makes its panels.
    if (folderMag::Instance().getFolder("resourceMag").empty())
        folderMag::Instance().Init(QDir::currentPath().toStdString(), "folderMag.dat");
    ResourceMag* library = ResourceMag::Instance();
    auto* panel = new CStorageDlg(*library, ConfigManager::getInstance(), &frame);
    panel->setViewFinder(viewAt);
    // 上传资源 and 属性 go through the file-transfer service, made with the
    // frame's panels after this; until then the panel is offline.
    panel->adoptNetwork(std::make_unique<FileTransferStorageNet>([] { return transferHolder(); }));
    getProgressShowDlg();
    installOpenPackageCommand(frame, *library);
    frame.setSidePanels(panel, frame.talkPanel());
    return panel;
}

void installLibraryPanel(CDomivoApp& app)
{
    chainHook(app.hooks().onLogInOk, [](CMainFrame& frame) {
        if (!frame.libraryPanel())
            createLibraryPanel(frame);
    });
}
