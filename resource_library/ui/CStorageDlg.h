#pragma once

#include "platform/win_gui/CListenerTemp.h"
#include "resource_library/INetSubject.h"
#include "resource_library/add/AddRequest.h"
#include "resource_library/ui/PropertyValues.h"
#include "resource_library/ui/AutoHide.h"
#include "resource_library/ui/DragTracker.h"
#include "resource_library/ui/StorageListing.h"
#include "resource_library/ui/ThumbnailList.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <set>
#include <string>

class CButtonST;
class CChooseObject;
class ConfigFile;
class ConfigManager;
class QComboBox;
class IStorageNet;
class PropertyForm;
class QMenu;
class QListWidgetItem;
class QTimer;
class RelationTreeNode;
class ResourceMag;

// The library panel at the left of the main window: a category combo, the
// resources of the chosen category as thumbnails with captions (one per
// row), paging, a browse button and an edge auto-hide. Resources are dragged
// out of it into the views through the scene manager's drop fields. It reads
// the library only through ResourceMag and refreshes when the library changes.
class CStorageDlg : public QDialog, public CListenerTemp, public INetSubject
{
public:
    enum {
        IDD = 130,
        IDC_SHOW_HIDE = 1000,
        IDC_LIST = 1002,
        IDC_BROWSE = 1003,
        IDC_PREVIOUS = 1004,
        IDC_NEXT = 1005,
        IDC_CATEGORY = 1008,
        IDC_MENU = 1068
    };
    // Menu 268 and its commands.
    enum {
        IDR_STORAGE_MENU = 268,
        ID_ADD_FURNITURE = 32851,
        ID_ADD_WALLPAPER = 32852,
        ID_DELETE_RESOURCE = 32855,
        ID_PROPERTIES = 32856,
        ID_ADD_FURNITURE_HERE = 32857,
        ID_ADD_WALLPAPER_HERE = 32858,
        ID_EXPORT_RESOURCE = 32921,
        ID_UPLOAD_RESOURCE = 32926,
        ID_LOAD_EXPORT = 32928
    };
    static constexpr const char* kDeleteQuestion = "是否确定删除此模型？";
    static constexpr const char* kExportFailed = "导出资源失败：";
    static constexpr int kWidth = 147;
    static constexpr int kHeight = 626;
    static constexpr int kRowHeight = 112;
    static constexpr int kPageStep = 448;
    static constexpr int kCaptionStrip = 23;

    // Registers with the library as its change listener. `configs` gives the
    // "UI" skin files (none: default look).
    CStorageDlg(ResourceMag& library, const ConfigManager* configs, QWidget* owner);
    ~CStorageDlg() override;

    // The library changed: thumbnails and list are rebuilt.
    void update() override;
    void refresh();

    // Finds the view under a screen point (null when none): where a drag
    // that left the panel hands its moves and its release over.
    void setViewFinder(std::function<QWidget*(const QPoint& global)> finder) { viewAt_ = std::move(finder); }

    // A resource added through the panel's own commands goes to the top.
    StorageListing& listing() { return listing_; }

    // The panel menu's popup at the cursor (where: 1 on an item, 2
    // elsewhere; other values show nothing). An item's commands act on the
    // resource right-clicked, by name.
    void showContextMenu(int where);
    // Popup 0 (where 1) or 1 (where 2) of menu 268; null for other values.
    QMenu* makeContextMenu(int where);
    // Runs a command of menu 268; false for an unknown id.
    bool runCommand(int id);
    void setTargetName(const std::string& name) { targetName_ = name; }
    const std::string& targetName() const { return targetName_; }

    void OnAddFurniture();
    void OnAddWallpaper();
    void OnDeleteResource();
    void OnExportResource();
    void OnLoadExport();

    void OnProperties();
    void OnUploadResource();
    static constexpr const char* kOffline = "该操作需要联网操作，目前您没有联网或已经断开！";
    static constexpr const char* kNotUploaded = "该资源没有被上传，请上传该资源后再继续操作！";
    static constexpr const char* kExistsOnServer = "服务器已经存在该资源！";
    // The file-transfer service (none: offline); the reply handlers are
    // connected to it once.
    void setNetwork(IStorageNet* net) { net_ = net; }
    // The same, owned by the panel (its reply handlers go with it).
    void adoptNetwork(std::unique_ptr<IStorageNet> net);
    // Replies of the service.
    void onPropertyReply(const PropertyValues& record, int status);
    void onResourceExists(const std::string& name);
    void onResourceMissing(const std::string& name);
    bool uploadLocationRemembered() const { return rememberLocation_; }

    // How thumbnails of added resources are made (none: without thumbnail).
    void setThumbnailWriter(ThumbnailWriter writer) { thumbnailWriter_ = std::move(writer); }

    void fillCategoryCombo(RelationTreeNode* root);
    void fillList(RelationTreeNode* folder);
    // Where the user left the list: the entry at the top of its view and how
    // far the view is scrolled past that entry's top (the pixel value when
    // there is none), and the entry being dragged out.
    struct ListPlace
    {
        int value = 0;
        std::string top;
        int past = 0;
        std::string dragged;
    };
    ListPlace listPlace() const;

    // For tests: the controls, the state and the timer steps.
    CChooseObject* list() const { return list_; }
    QComboBox* categories() const { return combo_; }
    CButtonST* button(int id) const;
    ThumbnailList& thumbnails() { return thumbnails_; }
    RelationTreeNode* currentFolder() const { return currentFolder_; }
    bool filled() const { return firstPaintDone_; }
    bool dragTimerRunning() const;
    bool autoHideOn() const { return autoHide_; }
    const AutoHide& autoHideState() const { return edge_; }
    const ConfigFile* skin() const { return skin_; }
    void OnShowHide();
    void OnNextPage();
    void OnPreviousPage();
    void OnDragTimer();
    void OnAutoHideTimer();
    // Rows whose thumbnails are on screen get them now; rows two pages or
    // more away give theirs back (the cache keeps the pictures).
    void showVisibleThumbnails();

protected:
    void onListen(int code) override { showContextMenu(code); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void firstFill();
    void addItems(RelationTreeNode* folder);
    // The list filled again from `folder` (none: left empty), back at `place`.
    void refill(RelationTreeNode* folder, const ListPlace& place);
    std::string nameAt(int row) const;
    void chooseSkin(const ConfigManager* configs);
    QImage skinImage(const char* key) const;
    void setButtonImages(CButtonST* button, const char* normalKey, const char* pressKey, bool resize);
    void OnBrowse();
    void onCategoryChanged(int index);
    void slideStep();
    DragTracker::Fields readDropFields() const;
    void writeDropFields(const DragTracker::Fields& fields);
    DragTracker::Input pressedInput() const;
    void applyOutcome(const DragTracker::Outcome& outcome);
    // A mouse move over the panel or its list, with the buttons held.
    DragTracker::Outcome panelMove(bool inside, Qt::MouseButtons held);
    // The list's drag leaves the panel (a move or the release outside it).
    void leavePanel();
    bool overPanel(const QMouseEvent& event) const;
    bool handOver(QMouseEvent* event);

    ResourceMag& library_;
    CChooseObject* list_;
    QComboBox* combo_;
    CButtonST* browse_;
    CButtonST* showHide_;
    CButtonST* menu_;
    CButtonST* previous_;
    CButtonST* next_;
    QTimer* dragTimer_;
    QTimer* autoHideTimer_;
    QTimer* slideTimer_;
    RelationTreeNode* currentFolder_ = nullptr;
    ThumbnailList thumbnails_;
    StorageListing listing_;
    const ConfigFile* skin_ = nullptr;
    std::string skinFolder_;
    QImage background_;
    bool firstPaintDone_ = false;
    bool autoHide_ = false;
    AutoHide edge_;
    int slideIndex_ = 0;
    bool movingByStrip_ = false;
    QPoint stripOffset_;
    bool pressOnItem_ = false; // a left press on an item, until its release
    DragTracker::Fields localDrop_; // used while no scene manager exists
    std::set<int> iconRows_;        // rows that hold their thumbnail now
    std::function<QWidget*(const QPoint&)> viewAt_;
    std::string targetName_;        // the resource the item commands act on
    ThumbnailWriter thumbnailWriter_;
    void addResource(bool model);
    // Properties and upload: they need the file-transfer service.
    bool runNetCommand(int id);
    bool connectionReady() const;
    // The record of a resource the library knows, built from a form.
    PropertyValues valuesFrom(const PropertyForm& form, const std::string& name, int kind);
    IStorageNet* net_ = nullptr;
    std::unique_ptr<IStorageNet> ownedNet_;
    IStorageNet* propertyRepliesOf_ = nullptr;
    IStorageNet* existRepliesOf_ = nullptr;
    bool rememberLocation_ = false;
    std::string rememberedLevel2_;
    std::string rememberedLevel3_;
    // The right-clicked resource's node while it is still in the tree.
    RelationTreeNode* targetNode() const;
};
