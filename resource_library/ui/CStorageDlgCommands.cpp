// The library panel's menu 268 and its commands: adding furniture and
// wallpapers, deleting an entry from the tree, exporting a resource into a
// package and asking the main frame to load one.
#include "resource_library/ui/CStorageDlg.h"

#include "app/ui/CChooseObject.h"
#include "bus/MessageData.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"
#include "resource_library/add/ResourceAdd.h"
#include "resource_library/ui/CAddModelDialog.h"
#include "resource_library/ui/CCompressProSetDlg.h"
#include "resource_library/ui/CProgressShowDlg.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>

#include <iostream>

namespace {

struct MenuItem {
    int id;
    const char* text;  // nullptr: a separator
};

const MenuItem kItemMenu[] = {
    {CStorageDlg::ID_ADD_FURNITURE, "添加家具"}, {CStorageDlg::ID_ADD_WALLPAPER, "添加墙纸"}, {0, nullptr},
    {CStorageDlg::ID_EXPORT_RESOURCE, "导出资源"}, {CStorageDlg::ID_UPLOAD_RESOURCE, "上传资源"}, {0, nullptr},
    {CStorageDlg::ID_DELETE_RESOURCE, "删除家具"}, {0, nullptr}, {CStorageDlg::ID_PROPERTIES, "属性"},
};
const MenuItem kPanelMenu[] = {
    {CStorageDlg::ID_ADD_FURNITURE_HERE, "添加家具"}, {CStorageDlg::ID_ADD_WALLPAPER_HERE, "添加墙纸"}, {0, nullptr},
    {CStorageDlg::ID_LOAD_EXPORT, "加载导出资源"},
};

}  // namespace

QMenu* CStorageDlg::makeContextMenu(int where)
{
    if (where != 1 && where != 2)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_STORAGE_MENU) + (where == 1 ? "/0" : "/1"));
    auto add = [&](const MenuItem& item) {
        if (!item.text) {
            menu->addSeparator();
            return;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        action->setObjectName(QString::number(item.id));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    };
    if (where == 1)
        for (const MenuItem& item : kItemMenu)
            add(item);
    else
        for (const MenuItem& item : kPanelMenu)
            add(item);
    return menu;
}

void CStorageDlg::showContextMenu(int where)
{
    QMenu* menu = makeContextMenu(where);
    if (!menu)
        return;
    // The item commands act on the entry right-clicked, by its name.
    targetName_.clear();
    if (where == 1) {
        const int row = list_->lastRightClicked();
        QListWidgetItem* item = row >= 0 && row < list_->count() ? list_->item(row) : nullptr;
        const RelationTreeNode* node = item ? reinterpret_cast<RelationTreeNode*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
        if (node && node->node().kind == RelationNode::Resource)
            targetName_ = node->node().name;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

bool CStorageDlg::runCommand(int id)
{
    switch (id) {
    case ID_ADD_FURNITURE:
    case ID_ADD_FURNITURE_HERE:
        OnAddFurniture();
        return true;
    case ID_ADD_WALLPAPER:
    case ID_ADD_WALLPAPER_HERE:
        OnAddWallpaper();
        return true;
    case ID_DELETE_RESOURCE:
        OnDeleteResource();
        return true;
    case ID_EXPORT_RESOURCE:
        OnExportResource();
        return true;
    case ID_LOAD_EXPORT:
        OnLoadExport();
        return true;
    case ID_PROPERTIES:
    case ID_UPLOAD_RESOURCE:
        return runNetCommand(id);
    default:
        return false;
    }
}

RelationTreeNode* CStorageDlg::targetNode() const
{
    return targetName_.empty() ? nullptr : library_.folders().findResource(targetName_);
}

void CStorageDlg::addResource(bool model)
{
    CAddModelDialog dialog(library_, this);
    dialog.setModelMode(model);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    std::string name;
    std::string error;
    const AddRequest request = dialog.request();
    const bool added = model ? ResourceAdd::addFurniture(library_, request, thumbnailWriter_, name, error)
                             : ResourceAdd::addWallpaper(library_, request, thumbnailWriter_, name, error);
    if (!added)
        return;
    // Listed first from now on.
    listing_.noteAdded(name);
    refresh();
}

void CStorageDlg::OnAddFurniture()
{
    addResource(true);
}

void CStorageDlg::OnAddWallpaper()
{
    addResource(false);
}

void CStorageDlg::OnDeleteResource()
{
    RelationTreeNode* node = targetNode();
    if (!node)
        return;
    if (win::messageBox(kDeleteQuestion, "提示", win::MB_YESNO) != win::IDYES)
        return;
    // The entry may have gone while the question was open.
    node = targetNode();
    if (!node || !library_.deleteResourceNode(node))
        return;
    list_->clear();
    if (currentFolder_)
        fillList(currentFolder_);
}

void CStorageDlg::OnExportResource()
{
    if (!targetNode())
        return;
    const std::string name = targetName_;
    CCompressProSetDlg settings(this);
    if (runDialog(settings) != QDialog::Accepted)
        return;
    const std::string path = settings.path().toStdString();
    CProgressShowDlg* progress = getProgressShowDlg();
    progress->show();
    progress->reset();
    const ResourceFileList entries = collectResourceFiles(library_, visitedResourceSet(), {name});
    progress->setTotal(static_cast<int>(entries.size()) + 1);
    const bool written = writeResourcePackage(entries, PictureExtensionSet::getInstance(), path, progress);
    progress->hide();
    if (!written) {
        std::cerr << "export of " << name << " to " << path << ": " << lastPackageError() << '\n';
        win::messageBox(kExportFailed + path, "提示");
    }
}

void CStorageDlg::OnLoadExport()
{
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<MessageData>(MSG_STORAGE_LOAD_EXPORT, MSG_STORAGE_LOAD_EXPORT));
}

bool CStorageDlg::runNetCommand(int)
{
    return true;
}
