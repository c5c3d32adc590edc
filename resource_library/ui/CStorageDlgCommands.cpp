// The library panel's menu 268 and its commands: adding furniture and
// wallpapers, deleting an entry from the tree, exporting a resource into a
// package and asking the main frame to load one.
#include "resource_library/ui/CStorageDlg.h"

#include "platform/win_gui/CChooseObject.h"
#include "bus/MessageData.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "collab/ILogInNetService.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"
#include "resource_library/add/ResourceAdd.h"
#include "resource_library/ui/CAddModelDialog.h"
#include "resource_library/ui/CCompressProSetDlg.h"
#include "resource_library/ui/CProgressShowDlg.h"
#include "resource_library/ui/IStorageNet.h"
#include "resource_library/ui/PicturePropertyDlg.h"
#include "resource_library/ui/UploadHousePropertyDlg.h"
#include "resource_library/ui/UploadModelPropertyDlg.h"
#include "resource_library/ui/UploadScenePropertyDlg.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>

#include <iostream>
#include <memory>

namespace {

// One entry of a popup menu. Its id becomes the action's data and object name, and it is handed to
// runCommand when the action is triggered.
struct MenuItem {
    int id;
    const char* text;  // nullptr: a separator
};

// Popup 0, shown for where 1. Entries appear in array order, and each {0, nullptr} entry becomes a
// separator.
const MenuItem kItemMenu[] = {
    {CStorageDlg::ID_ADD_FURNITURE, "添加家具"}, {CStorageDlg::ID_ADD_WALLPAPER, "添加墙纸"}, {0, nullptr},
    {CStorageDlg::ID_EXPORT_RESOURCE, "导出资源"}, {CStorageDlg::ID_UPLOAD_RESOURCE, "上传资源"}, {0, nullptr},
    {CStorageDlg::ID_DELETE_RESOURCE, "删除家具"}, {0, nullptr}, {CStorageDlg::ID_PROPERTIES, "属性"},
};
// Popup 1, shown for where 2. Its add commands use the _HERE ids, which runCommand sends to the
// same handlers as the item popup's add commands.
const MenuItem kPanelMenu[] = {
    {CStorageDlg::ID_ADD_FURNITURE_HERE, "添加家具"}, {CStorageDlg::ID_ADD_WALLPAPER_HERE, "添加墙纸"}, {0, nullptr},
    {CStorageDlg::ID_LOAD_EXPORT, "加载导出资源"},
};

}  // namespace

// The menu is a child of the panel, so its actions and their connections go with it. Its object
// name is the menu number plus the popup index; for example, where 2 gives "268/1".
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
        // The id is captured by value, so the slot does not depend on the array entry or on the
        // loop.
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

// A where value other than 1 or 2 returns here without touching targetName_.
void CStorageDlg::showContextMenu(int where)
{
    QMenu* menu = makeContextMenu(where);
    if (!menu)
        return;
    // The item commands act on the entry right-clicked, by its name.
    targetName_.clear();
    if (where == 1) {
        // The remembered row may be -1 or beyond the current count, so it is bounds-checked before
        // the item is read.
        const int row = list_->lastRightClicked();
        QListWidgetItem* item = row >= 0 && row < list_->count() ? list_->item(row) : nullptr;
        // The row's UserRole holds the tree node's address as a quintptr. Only a Resource node
        // gives a name; a folder row leaves the target empty.
        const RelationTreeNode* node = item ? reinterpret_cast<RelationTreeNode*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
        if (node && node->node().kind == RelationNode::Resource)
            targetName_ = node->node().name;
    }
    // popup does not block. The command runs later through the triggered connection, and the menu
    // frees itself once it closes.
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
        // runNetCommand always reports true, even when the command stops at the offline message.
        return runNetCommand(id);
    default:
        return false;
    }
}

// The node is looked up by name on every call instead of being kept as a pointer. A resource
// deleted since the right-click therefore yields null rather than a stale node.
RelationTreeNode* CStorageDlg::targetNode() const
{
    return targetName_.empty() ? nullptr : library_.folders().findResource(targetName_);
}

void CStorageDlg::addResource(bool model)
{
    // On a rejected dialog or a failed add, the list is left exactly as it was.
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
    // Listed first from now on, and shown: the user asked for it (other
    // changes of the library leave the list where it was).
    listing_.noteAdded(name);
    // refresh rebuilds the list with the noted name first. Scrolling to 0 brings that name into
    // view. Because the scroll was set from code, showVisibleThumbnails then hands out thumbnails
    // for the rows now on screen.
    refresh();
    list_->verticalScrollBar()->setValue(0);
    showVisibleThumbnails();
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
    if (!node)
        return;
    // The place is taken before deletion, so the rebuilt list returns the user to the same top
    // entry and offset instead of jumping to the start.
    const ListPlace place = listPlace();
    // If the library refuses the deletion, the list is not rebuilt.
    if (!library_.deleteResourceNode(node))
        return;
    refill(currentFolder_, place);
}

void CStorageDlg::OnExportResource()
{
    if (!targetNode())
        return;
    // The name is copied once the target is confirmed. The package is then built from that name
    // alone.
    const std::string name = targetName_;
    CCompressProSetDlg settings(this);
    if (runDialog(settings) != QDialog::Accepted)
        return;
    const std::string path = settings.path().toStdString();
    CProgressShowDlg* progress = getProgressShowDlg();
    progress->show();
    progress->reset();
    const ResourceFileList entries = collectResourceFiles(library_, visitedResourceSet(), {name});
    // The total is one more than the number of collected files; for example, 3 files give a total
    // of 4.
    progress->setTotal(static_cast<int>(entries.size()) + 1);
    const bool written = writeResourcePackage(entries, PictureExtensionSet::getInstance(), path, progress);
    progress->hide();
    if (!written) {
        // The detailed error from lastPackageError goes only to stderr. The user is shown just the
        // failed path.
        std::cerr << "export of " << name << " to " << path << ": " << lastPackageError() << '\n';
        win::messageBox(kExportFailed + path, "提示");
    }
}

void CStorageDlg::OnLoadExport()
{
    // The panel does not load anything itself. It posts the request on the message bus, and with
    // no bus nothing happens.
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<MessageData>(MSG_STORAGE_LOAD_EXPORT, MSG_STORAGE_LOAD_EXPORT));
}

bool CStorageDlg::runNetCommand(int id)
{
    if (id == ID_PROPERTIES)
        OnProperties();
    else
        OnUploadResource();
    return true;
}

void CStorageDlg::adoptNetwork(std::unique_ptr<IStorageNet> net)
{
    // A new object may take the old one's address: its handlers are not connected yet.
    propertyRepliesOf_ = nullptr;
    existRepliesOf_ = nullptr;
    // net_ points at the owned object, so both change together. Move-assigning ownedNet_ destroys
    // any previously owned service along with its handlers.
    net_ = net.get();
    ownedNet_ = std::move(net);
}

// Three things are required: a logged-in user name, a service, and a live connection. Each failing
// case shows kOffline once and returns false.
bool CStorageDlg::connectionReady() const
{
    if (!collab::getCurrentUserName().empty() && net_ && net_->connected())
        return true;
    win::messageBox(kOffline);
    return false;
}

namespace {

// The record kind picks the form. An unknown kind gives null, and both callers then stop without a
// message.
std::unique_ptr<PropertyForm> formOfKind(int kind, QWidget* parent)
{
    switch (kind) {
    case ModelObjectProperty::HousePlan: return std::make_unique<UploadHousePropertyDlg>(parent);
    case ModelObjectProperty::SampleScene: return std::make_unique<UploadScenePropertyDlg>(parent);
    case ModelObjectProperty::FurnitureModel: return std::make_unique<UploadModelPropertyDlg>(parent);
    case ModelObjectProperty::Picture: return std::make_unique<PicturePropertyDlg>(parent);
    default: return nullptr;
    }
}

// These are the form fields copied into a record's fields map by valuesFrom.
const char* const kFormKeys[] = {"launchDate", "location1", "location2", "location3", "locationDetail", "brand",
                                 "modelNumber", "packing", "price", "unit", "details", "houseType", "estateName",
                                 "buildingArea", "usableArea", "orientation", "sceneType", "designStyle", "caseType",
                                 "sceneNature", "designer", "propertyPrice"};

}  // namespace

// Caption, category and sub-folder come from the library, not from the form. Only form keys that
// exist and are non-empty are stored, so blank fields are left out of the map.
PropertyValues CStorageDlg::valuesFrom(const PropertyForm& form, const std::string& name, int kind)
{
    PropertyValues v;
    v.kind = kind;
    v.resourceName = name;
    v.caption = library_.resourceCaption(name);
    library_.findResourceFolder(name, v.category, v.subFolder);
    for (const char* key : kFormKeys) {
        const std::string text = form.hasField(key) ? form.text(key) : std::string();
        if (!text.empty())
            v.fields[key] = text;
    }
    return v;
}

void CStorageDlg::OnProperties()
{
    if (!connectionReady())
        return;
    if (!targetNode())
        return;
    // Comparing against net_ connects the handlers once per service. After setNetwork points at a
    // different service, they are connected again.
    if (propertyRepliesOf_ != net_) {
        propertyRepliesOf_ = net_;
        net_->connectPropertyReplies([this](const PropertyValues& record, int status) { onPropertyReply(record, status); });
    }
    // The answer arrives later, through onPropertyReply.
    net_->sendPropertyQuery(targetName_);
}

void CStorageDlg::onPropertyReply(const PropertyValues& record, int status)
{
    // A reply may name a resource deleted since the query was sent. It is logged and ignored.
    if (!library_.registry().hasResource(record.resourceName)) {
        std::cerr << "property reply for unknown resource '" << record.resourceName << "' dropped\n";
        return;
    }
    // A status of -1 or an empty caption means the server has no record, so the form is never
    // opened.
    if (status == -1 || record.caption.empty()) {
        win::messageBox(kNotUploaded);
        return;
    }
    std::unique_ptr<PropertyForm> form = formOfKind(record.kind, this);
    if (!form)
        return;
    form->editMode = true;
    // Any other status is passed to the form as its edit right.
    form->editRight = status;
    form->setText("name", record.caption);
    for (const auto& [key, text] : record.fields)
        form->setText(key, text);
    if (runDialog(*form) != QDialog::Accepted)
        return;
    // net_ is checked again because the service may have been replaced or cleared while the form
    // was open. The false argument marks an edit, whereas an upload passes true.
    if (!net_ || !net_->sendProperty(valuesFrom(*form, record.resourceName, record.kind), false))
        win::messageBox(kOffline);
}

void CStorageDlg::OnUploadResource()
{
    if (!connectionReady())
        return;
    if (!targetNode())
        return;
    // This follows the same once-per-service rule as the property replies.
    if (existRepliesOf_ != net_) {
        existRepliesOf_ = net_;
        net_->connectExistReplies([this](const std::string& name) { onResourceExists(name); },
                                  [this](const std::string& name) { onResourceMissing(name); });
    }
    net_->sendExistQuery(targetName_);
}

void CStorageDlg::onResourceExists(const std::string& name)
{
    if (!library_.registry().hasResource(name)) {
        std::cerr << "existence reply for unknown resource '" << name << "' dropped\n";
        return;
    }
    win::messageBox(kExistsOnServer);
}

void CStorageDlg::onResourceMissing(const std::string& name)
{
    // The library's property object supplies the kind, and the kind chooses which upload form
    // opens.
    auto object = library_.registry().getResourceProperty(name);
    if (!object) {
        std::cerr << "missing reply for unknown resource '" << name << "' dropped\n";
        return;
    }
    std::unique_ptr<PropertyForm> form = formOfKind(object->getKind(), this);
    if (!form)
        return;
    form->setText("name", library_.resourceCaption(name));
    // This pre-fills the location from the last upload where the user gave one.
    if (rememberLocation_) {
        form->setText("location2", rememberedLevel2_);
        form->setText("location3", rememberedLevel3_);
    }
    if (runDialog(*form) != QDialog::Accepted)
        return;
    // The location is remembered only when at least one level is non-empty. If both are left
    // blank, the earlier remembered values stay.
    if (!form->text("location2").empty() || !form->text("location3").empty()) {
        rememberLocation_ = true;
        rememberedLevel2_ = form->text("location2");
        rememberedLevel3_ = form->text("location3");
    }
    if (!net_ || !net_->sendProperty(valuesFrom(*form, name, object->getKind()), true))
        win::messageBox(kOffline);
}
