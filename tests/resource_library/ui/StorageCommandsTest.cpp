// The library panel's menu 268 and its commands over a copy of the shipped
// library, with the choosers and the add dialog answered through the dialog
// runner: the choosers' trees and lists, the add dialog's checks, adding,
// deleting, exporting and loading a package through the main frame.
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/CMainFrame.h"
#include "bus/MessageService.h"
#include "collab/ILogInNetService.h"
#include "config/ConfigManager.h"
#include "folders/folderMag.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"
#include "resource_library/ui/CAddModelDialog.h"
#include "resource_library/ui/CChooseResourceDialog.h"
#include "resource_library/ui/CCompressProSetDlg.h"
#include "resource_library/ui/CModelTypeChooseDlg.h"
#include "resource_library/ui/CStorageDlg.h"
#include "resource_library/ui/FolderTreeFill.h"
#include "resource_library/ui/IStorageNet.h"
#include "resource_library/ui/PropertyForm.h"
#include "resource_library/ui/UploadModelPropertyDlg.h"
#include "app/ui/OpenPackageCommand.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/resource_library/ui/LibraryCommandsFixture.h"

using namespace librarycommands;

TEST_F(LibraryCommands, CategoryChooserTreeRootAndSelection)
{
    // Before fillOnce the chooser reports -1 as the chosen folder id.
    CModelTypeChooseDlg chooser(*library_);
    EXPECT_EQ(chooser.chosenFolderId(), -1);
    chooser.fillOnce();
    QTreeWidget* tree = chooser.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "+总类别");
    // A folder with sub-folders carries "+", the others do not.
    const std::pair<QString, bool> labels[] = {{"+客厅家具", true}, {"沙发", true}, {"卧室家具", true},
                                               {"+卧室家具", false}, {"其它", true}};
    // Each pair is a label and whether it must appear in the tree. 卧室家具 must appear, but only
    // without the "+".
    for (const auto& l : labels)
        EXPECT_EQ(findItem(tree, l.first) != nullptr, l.second) << l.first.toStdString();
    // Selecting a label must report that folder's id and name. The root reports kRootId and "sys
    // root" rather than its label.
    const struct {
        QString label;
        int id;
        QString name;
    } picks[] = {{"沙发", 1001, "沙发"}, {"+总类别", CModelTypeChooseDlg::kRootId, "sys root"}, {"其它", 24999, "其它"}};
    for (const auto& p : picks) {
        tree->setCurrentItem(findItem(tree, p.label));
        EXPECT_EQ(chooser.chosenFolderId(), p.id) << p.label.toStdString();
        EXPECT_EQ(chooser.chosenFolderName(), p.name);
    }
    const int items = tree->topLevelItem(0)->childCount();
    // A second fillOnce must add nothing under the root.
    chooser.fillOnce();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), items) << "filled once";
}

TEST_F(LibraryCommands, ResourceChooserListsOwnResourcesAndChoosesEachOnce)
{
    CChooseResourceDialog chooser(*library_);
    chooser.firstPaint();
    EXPECT_TRUE(chooser.painted());
    chooser.tree()->setCurrentItem(findItem(chooser.tree(), "+客厅家具"));
    // The count shown for +客厅家具 must equal getFolderResources of folder 1. So the list holds only
    // that folder's own resources, not those of its sub-folders.
    const int own = chooser.resources()->count();
    RelationTreeNode* living = library_->folders().findFolder(1);
    EXPECT_EQ(own, static_cast<int>(library_->getFolderResources(living).size()));
    ASSERT_GT(own, 0);
    chooser.tree()->setCurrentItem(findItem(chooser.tree(), "沙发"));
    const int sofas = chooser.resources()->count();
    EXPECT_EQ(sofas, 2) << "only the folder's own entries";

    // Clicked twice: listed twice, chosen once; a click in the chosen list drops it.
    auto click = [](QListWidget* list, int row) {
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    };
    // Rows 0, 0 and 1 add three entries, and the latest goes to the top, so chosen row 0 is
    // resources row 1. Removing it leaves row 0's entry twice, which gives one chosen name.
    click(chooser.resources(), 0);
    click(chooser.resources(), 0);
    click(chooser.resources(), 1);
    EXPECT_EQ(chooser.chosen()->count(), 3);
    EXPECT_EQ(chooser.chosen()->item(0)->text(), chooser.resources()->item(1)->text());
    click(chooser.chosen(), 0);
    EXPECT_EQ(chooser.chosen()->count(), 2);
    chooser.accept();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenNames().size(), 1u);

    // Accepting with nothing chosen results in Rejected and leaves no names.
    CChooseResourceDialog empty(*library_);
    empty.firstPaint();
    empty.accept();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
    EXPECT_TRUE(empty.chosenNames().empty());

    CChooseResourceDialog download(*library_);
    // With the library hidden the tree stays empty, and only offered server resources are listed.
    download.showLibrary = false;
    download.firstPaint();
    EXPECT_EQ(download.tree()->topLevelItemCount(), 0);
    // The server's resources, by caption (a name without one shows itself).
    download.offer({{"remote_chair.mesh", "远程椅子"}, {"bare.jpg", ""}});
    ASSERT_EQ(download.resources()->count(), 2);
    EXPECT_EQ(download.resources()->item(0)->text(), "远程椅子");
    EXPECT_EQ(download.resources()->item(1)->text(), "bare.jpg");
    // Clicks on rows 1, 0 and 1 give back the resource names, not the captions, with the duplicate
    // removed: bare.jpg and remote_chair.mesh.
    click(download.resources(), 1);
    click(download.resources(), 0);
    click(download.resources(), 1);
    download.accept();
    EXPECT_EQ(download.result(), QDialog::Accepted);
    EXPECT_EQ(download.chosenNames(), (std::vector<std::string>{"bare.jpg", "remote_chair.mesh"}));
    // The library chooser ignores offer, so its list keeps the two sofa entries.
    chooser.offer({{"x.mesh", "x"}});
    EXPECT_EQ(chooser.resources()->count(), sofas) << "the library chooser offers only the library";
}

TEST_F(LibraryCommands, AddDialogChecksTheFolderAndTheCategory)
{
    // The folder holds only a copy of the mesh, so the add dialog refuses it with the
    // missing-resources message.
    fs::create_directories(work_.file("no-script"));
    fs::copy_file(model_ + "/nestiva_sofa3.mesh", work_.file("no-script/a.mesh"));
    struct Case {
        const char* name;
        bool model;
        std::string path;
        const char* category;  // the chooser's answer; nullptr: Cancel
        bool accepted;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"model folder with mesh and script", true, model_ + "/nestiva_sofa3.mesh", "沙发", true, {}},
        {"no script", true, work_.file("no-script/a.mesh"), "沙发", false, {"模型文件夹缺失必要资源！"}},
        {"no path", true, "", "沙发", false, {}},
        {"category chooser cancelled", true, model_ + "/nestiva_sofa3.mesh", nullptr, false, {}},
        {"chooser OK before any selection", true, model_ + "/nestiva_sofa3.mesh", "", false, {}},
        {"wallpaper without file", false, "", "墙纸", false, {}},
        {"wallpaper", false, model_ + "/nestiva_sofa3_fabric.jpg", "墙纸", true, {}},
    };
    for (const Case& c : cases) {
        messages_.clear();
        // The runner stands in for every modal dialog the add dialog opens. Only the category
        // chooser is answered, and a nullptr category cancels it. An empty category label selects
        // nothing but still returns Accepted, and that add must be refused. The runner captures c
        // by reference and is replaced for each case.
        setDialogRunner([&](QDialog& d) -> int {
            auto* chooser = dynamic_cast<CModelTypeChooseDlg*>(&d);
            if (!chooser || !c.category)
                return QDialog::Rejected;
            chooser->fillOnce();
            if (QTreeWidgetItem* item = findItem(chooser->tree(), c.category))
                chooser->tree()->setCurrentItem(item);
            return QDialog::Accepted;
        });
        CAddModelDialog dialog(*library_);
        dialog.setModelMode(c.model);
        dialog.firstPaint();
        // The browse button's label follows the mode set by setModelMode.
        EXPECT_EQ(dialog.browseButton()->text(), c.model ? "模型选择" : "墙纸选择") << c.name;
        dialog.pathEdit()->setText(QString::fromStdString(c.path));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(messages_, c.messages) << c.name;
        if (c.accepted) {
            const AddRequest r = dialog.request();
            // The request splits the typed path into a folder and a file. Joined with "/", they
            // must give the path back, e.g. model_ + "/nestiva_sofa3.mesh".
            EXPECT_EQ(r.modelFolder + "/" + r.chosenFile, c.path) << c.name;
            EXPECT_NE(r.categoryId, -1) << c.name;
            // 0.5 is the reflect value expected when nothing sets another.
            EXPECT_EQ(r.reflectValue, 0.5f);
            if (!c.model) {
                EXPECT_EQ(r.previewPath, c.path) << "a typed picture is its own preview";
            }
        }
    }
    // Browsing in wallpaper mode also sets the preview.
    CAddModelDialog wallpaper(*library_);
    wallpaper.setModelMode(false);
    // The stub checks that wallpaper mode passes an empty filter, and it answers a fixed path.
    wallpaper.setFileChooser([](const QString& filter, QString& path) {
        EXPECT_TRUE(filter.isEmpty());
        path = "/pictures/wall.jpg";
        return true;
    });
    // /pictures/wall.jpg is split into the folder "/pictures" and the file "wall.jpg", and the
    // whole path becomes the preview.
    wallpaper.OnBrowse();
    EXPECT_EQ(wallpaper.previewEdit()->text(), "/pictures/wall.jpg");
    EXPECT_EQ(wallpaper.chosenFile(), "wall.jpg");
    EXPECT_EQ(wallpaper.modelFolder(), "/pictures");
}

TEST_F(LibraryCommands, MenusCarryTheirCommands)
{
    CStorageDlg panel(*library_, nullptr, nullptr);
    // Maps the context menu for a place to a list of command ids, with a separator as 0. The menu
    // is owned through unique_ptr, and a null menu gives an empty list.
    auto ids = [&](int where) {
        std::vector<int> out;
        std::unique_ptr<QMenu> menu(panel.makeContextMenu(where));
        if (menu)
            for (QAction* a : menu->actions())
                out.push_back(a->isSeparator() ? 0 : a->data().toInt());
        return out;
    };
    EXPECT_EQ(ids(1), (std::vector<int>{32851, 32852, 0, 32921, 32926, 0, 32855, 0, 32856}));
    EXPECT_EQ(ids(2), (std::vector<int>{32857, 32858, 0, 32928}));
    // Places 0 and 3 have no menu.
    EXPECT_TRUE(ids(0).empty());
    EXPECT_TRUE(ids(3).empty());
    // runCommand returns false for an id it does not handle.
    EXPECT_FALSE(panel.runCommand(12345));
}

TEST_F(LibraryCommands, AddedModelsComeFirstAndADeleteNeedsYes)
{
    CStorageDlg panel(*library_, nullptr, nullptr);
    panel.refresh();
    // addModel returns the new resource's name, or an empty string on failure. That is why the
    // name is asserted to be non-empty.
    const std::string first = addModel(panel, "测试凳子");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(listed(panel).empty());
    // The newest resource is listed first: after the second add, the first one moves to row 1.
    EXPECT_EQ(listed(panel).front(), "测试凳子");
    EXPECT_FALSE(panel.list()->item(0)->icon().isNull()) << "the thumbnail shows";
    const std::string second = addModel(panel, "第二个");
    EXPECT_EQ(listed(panel).front(), "第二个");
    EXPECT_EQ(listed(panel).at(1), "测试凳子");
    int category = 0, sub = 0;
    ASSERT_TRUE(library_->findResourceFolder(first, category, sub));
    EXPECT_EQ(category, 1);

    // No: nothing changes; Yes: the entry leaves the tree, its files stay.
    panel.setTargetName(second);
    // answer_ is the reply the recorded message box gives. IDNO leaves the resource in the folder
    // tree. IDYES removes it from the tree, but the registry still has it.
    answer_ = win::IDNO;
    panel.runCommand(CStorageDlg::ID_DELETE_RESOURCE);
    EXPECT_EQ(messages_.back(), "提示: 是否确定删除此模型？");
    EXPECT_TRUE(library_->folders().findResource(second));
    answer_ = win::IDYES;
    panel.runCommand(CStorageDlg::ID_DELETE_RESOURCE);
    EXPECT_FALSE(library_->folders().findResource(second));
    EXPECT_TRUE(library_->registry().hasResource(second));
    EXPECT_EQ(listed(panel).front(), "测试凳子");
    // A name that left the tree meanwhile: nothing is asked or done.
    messages_.clear();
    // The target still names the removed resource, so the command neither asks nor changes
    // anything.
    panel.runCommand(CStorageDlg::ID_DELETE_RESOURCE);
    EXPECT_TRUE(messages_.empty());

    // Another library process reads the first model back, filed.
    ResourceMag again;
    // A new ResourceMag reads the saved state. The first model is filed and known, and the deleted
    // one is not in the folder tree, so the deletion was saved.
    EXPECT_TRUE(again.isFiledAndKnown(first));
    EXPECT_FALSE(again.folders().findResource(second));
}

TEST_F(LibraryCommands, ExportWritesTheGroupOrSaysItFailed)
{
    CStorageDlg panel(*library_, nullptr, nullptr);
    const std::string name = addModel(panel, "导出的凳子");
    ASSERT_FALSE(name.empty());
    // Answers the compression settings dialog with the given path. The inner lambda holds path by
    // reference, which is valid because it only runs during this runCommand. Messages are cleared
    // so that each export is judged alone.
    auto exportTo = [&](const std::string& path) {
        setDialogRunner([&](QDialog& d) -> int {
            auto* settings = dynamic_cast<CCompressProSetDlg*>(&d);
            if (!settings)
                return QDialog::Rejected;
            settings->setPath(QString::fromStdString(path));
            return QDialog::Accepted;
        });
        panel.setTargetName(name);
        messages_.clear();
        panel.runCommand(CStorageDlg::ID_EXPORT_RESOURCE);
    };
    const std::string good = work_.file("out/chair.nvsx");
    fs::create_directories(work_.file("out"));
    exportTo(good);
    EXPECT_TRUE(messages_.empty());
    std::vector<PackageIndex::Entry> index;
    // The package index must name every file that getResourceFileList gives for the resource.
    ASSERT_TRUE(readResourcePackageIndex(good, index));
    std::set<std::string> names;
    for (const auto& e : index)
        names.insert(e.file.name);
    for (const ResourceFileEntry& f : library_->getResourceFileList(name))
        EXPECT_TRUE(names.count(f.name)) << f.name;

    // When the target folder is missing, one failure message is shown naming the path, and the
    // folder is not created.
    const std::string bad = work_.file("no-such-folder/chair.nvsx");
    exportTo(bad);
    EXPECT_EQ(messages_, std::vector<std::string>{"提示: 导出资源失败：" + bad});
    EXPECT_FALSE(fs::exists(work_.file("no-such-folder")));
}

TEST_F(LibraryCommands, LoadExportAsksTheFrameWhichRegistersThePackage)
{
    // A package exported from another library.
    const std::string package = work_.file("other.nvsx");
    {
        CStorageDlg panel(*library_, nullptr, nullptr);
        const std::string name = addModel(panel, "别处的凳子");
        ASSERT_FALSE(name.empty());
        // Packs the resource's files into other.nvsx. Then the node is deleted and the registry
        // forgets the name, so the library does not know the resource before the load.
        const ResourceFileList entries = collectResourceFiles(*library_, visitedResourceSet(), {name});
        ASSERT_TRUE(writeResourcePackage(entries, PictureExtensionSet::getInstance(), package, nullptr));
        ASSERT_TRUE(library_->deleteResourceNode(library_->folders().findResource(name)));
        // The library forgets it, as another library never knew it.
        library_->registry().forget(name);
        messages_.clear();
        EXPECT_FALSE(library_->isFiledAndKnown(name));

        MessageService bus;
        CMainFrame frame;
        // Installs the frame command that ID_LOAD_EXPORT reaches. The stub chooser records the
        // filter it gets and answers with the package path.
        installOpenPackageCommand(frame, *library_);
        QString filter;
        frame.setOpenFileChooser([&](const QString& f, std::string& path) {
            filter = f;
            path = package;
            return true;
        });
        panel.runCommand(CStorageDlg::ID_LOAD_EXPORT);
        EXPECT_EQ(filter, "Nestiva下载资源 Files (*.nvsx)");
        // Loading the package must register the resource again, filed and known.
        EXPECT_TRUE(library_->isFiledAndKnown(name));
        // The streamed messages_.front() is only evaluated when the expectation fails, which means
        // the vector is not empty.
        EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
}

namespace {

// Records what the panel asks of the file-transfer service.
struct RecordingNet : IStorageNet {
    // Value returned by connected. The net commands test turns it off to test a lost connection.
    bool online = true;
    // Names passed to each query call, in call order.
    std::vector<std::string> queries, existQueries;
    // Each sendProperty call's values and its upload flag. The call always reports success.
    std::vector<std::pair<PropertyValues, bool>> sent;
    // Counts the connect calls, so tests can check that the panel connects once, however often a
    // command runs.
    int propertyConnections = 0, existConnections = 0;
    // The last handlers the panel connected. Tests call them to act as the server's replies.
    std::function<void(const PropertyValues&, int)> onProperty;
    std::function<void(const std::string&)> onExists, onMissing;

    bool connected() const override { return online; }
    void sendPropertyQuery(const std::string& name) override { queries.push_back(name); }
    void sendExistQuery(const std::string& name) override { existQueries.push_back(name); }
    bool sendProperty(const PropertyValues& values, bool upload) override
    {
        sent.emplace_back(values, upload);
        return true;
    }
    void connectPropertyReplies(std::function<void(const PropertyValues&, int)> handler) override
    {
        ++propertyConnections;
        onProperty = std::move(handler);
    }
    void connectExistReplies(std::function<void(const std::string&)> exists,
                             std::function<void(const std::string&)> missing) override
    {
        ++existConnections;
        onExists = std::move(exists);
        onMissing = std::move(missing);
    }
};

}  // namespace

TEST_F(LibraryCommands, NetCommandsNeedALoginAndAConnection)
{
    CStorageDlg panel(*library_, nullptr, nullptr);
    RecordingNet net;
    const std::string name = library_->getAllResourceNodes(library_->root()).front()->node().name;
    panel.setTargetName(name);
    const struct {
        const char* user;
        bool withNet;
        bool online;
    } cases[] = {{"", true, true}, {"tester", true, false}, {"tester", false, true}};
    for (const auto& c : cases) {
        // getCurrentUserName returns a name the test can assign. It is cleared at the end so that
        // later tests start without a user.
        collab::getCurrentUserName() = c.user;
        net.online = c.online;
        panel.setNetwork(c.withNet ? &net : nullptr);
        for (int id : {CStorageDlg::ID_PROPERTIES, CStorageDlg::ID_UPLOAD_RESOURCE}) {
            messages_.clear();
            panel.runCommand(id);
            EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kOffline}) << c.user << c.online;
        }
    }
    // None of the refused commands may query or send anything.
    EXPECT_TRUE(net.queries.empty() && net.existQueries.empty() && net.sent.empty());
    collab::getCurrentUserName().clear();
}

TEST_F(LibraryCommands, PropertyRepliesOpenTheFormInEditMode)
{
    CStorageDlg panel(*library_, nullptr, nullptr);
    RecordingNet net;
    panel.setNetwork(&net);
    collab::getCurrentUserName() = "tester";
    const std::string name = addModel(panel, "属性凳子");
    panel.setTargetName(name);
    panel.runCommand(CStorageDlg::ID_PROPERTIES);
    panel.runCommand(CStorageDlg::ID_PROPERTIES);
    // Each run sends a query, but the reply handler is connected only once.
    EXPECT_EQ(net.queries, (std::vector<std::string>{name, name}));
    EXPECT_EQ(net.propertyConnections, 1) << "connected once";

    PropertyValues record;
    record.kind = 3;
    record.resourceName = name;
    record.caption = "属性凳子";
    record.fields = {{"brand", "老牌子"}, {"unit", "套"}, {"location1", "中国"}};
    // Not uploaded (status -1 or no caption): the message, no form.
    int forms = 0;
    bool acceptForm = true;
    std::map<std::string, std::string> shown;
    // For every property form: initialize, firstPaint, and record what controls 1006, 1110 and
    // 1005 show. Then accept the form and return its result.
    setDialogRunner([&](QDialog& d) -> int {
        auto* form = dynamic_cast<PropertyForm*>(&d);
        if (!form)
            return QDialog::Rejected;
        ++forms;
        form->initialize();
        form->firstPaint();
        shown["brand"] = static_cast<QLineEdit*>(form->control(1006))->text().toStdString();
        shown["unit"] = form->combo(1110)->currentText().toStdString();
        shown["name"] = static_cast<QLineEdit*>(form->control(1005))->text().toStdString();
        if (!acceptForm)
            return QDialog::Rejected;
        form->accept();
        return form->result();
    });
    PropertyValues noCaption = record;
    noCaption.caption.clear();
    // Status -1, and also a record without a caption at status 1, give exactly kNotUploaded and
    // open no form.
    for (const auto& reply : {std::make_pair(record, -1), std::make_pair(noCaption, 1)}) {
        messages_.clear();
        net.onProperty(reply.first, reply.second);
        EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kNotUploaded});
    }
    EXPECT_EQ(forms, 0);
    // Status 0: the form opens but OK is refused; Cancel sends nothing.
    messages_.clear();
    // The form opens, but its OK is refused with kNoRight, so the result is not Accepted and
    // nothing is sent.
    net.onProperty(record, 0);
    EXPECT_EQ(forms, 1);
    EXPECT_EQ(messages_, std::vector<std::string>{PropertyForm::kNoRight});
    EXPECT_TRUE(net.sent.empty());
    // Status 1: the record's values shown, the edit sent, nothing uploaded.
    net.onProperty(record, 1);
    EXPECT_EQ(shown["brand"], "老牌子");
    EXPECT_EQ(shown["unit"], "套");
    EXPECT_EQ(shown["name"], "属性凳子");
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_FALSE(net.sent[0].second);
    EXPECT_EQ(net.sent[0].first.resourceName, name);
    EXPECT_EQ(net.sent[0].first.fields.at("brand"), "老牌子");
    EXPECT_EQ(net.sent[0].first.category, 1);
    // A reply naming a resource the library does not know is dropped.
    PropertyValues stranger = record;
    stranger.resourceName = "no-such-resource.mesh";
    messages_.clear();
    // A reply for an unknown resource shows nothing and sends nothing.
    net.onProperty(stranger, 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(net.sent.size(), 1u);
    collab::getCurrentUserName().clear();
}

TEST_F(LibraryCommands, UploadAsksTheServerThenSendsTheRecordAndQueues)
{
    ConfigManager config("Main.cfg");
    CStorageDlg panel(*library_, nullptr, nullptr);
    RecordingNet net;
    panel.setNetwork(&net);
    collab::getCurrentUserName() = "tester";
    const std::string name = addModel(panel, "上传凳子");
    panel.setTargetName(name);
    // Two commands send two existence queries but connect the reply handlers once.
    panel.runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    panel.runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    EXPECT_EQ(net.existQueries.size(), 2u);
    EXPECT_EQ(net.existConnections, 1);

    messages_.clear();
    // A resource already on the server shows kExistsOnServer. Replies naming an unknown resource,
    // whether it exists or is missing, show nothing.
    net.onExists(name);
    EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kExistsOnServer});
    messages_.clear();
    net.onExists("no-such-resource.mesh");
    net.onMissing("no-such-resource.mesh");
    EXPECT_TRUE(messages_.empty());

    std::vector<std::pair<std::string, std::string>> opened;
    // Chooses 中国 at level 1 (1106 here) before firstPaint, so that the remembered level-2 and
    // level-3 texts can be found. It then records what those levels show. Only the first form
    // picks 上海市 and 徐汇区, and every form is accepted.
    setDialogRunner([&](QDialog& d) -> int {
        auto* form = dynamic_cast<UploadModelPropertyDlg*>(&d);
        if (!form)
            return QDialog::Rejected;
        form->initialize();
        form->combo(1106)->setCurrentIndex(form->combo(1106)->findText("中国"));
        emit form->combo(1106)->activated(form->combo(1106)->currentIndex());
        form->firstPaint();
        opened.emplace_back(form->combo(1107)->currentText().toStdString(), form->combo(1108)->currentText().toStdString());
        if (opened.size() == 1) {
            form->combo(1107)->setCurrentIndex(form->combo(1107)->findText("上海市"));
            emit form->combo(1107)->activated(form->combo(1107)->currentIndex());
            form->combo(1108)->setCurrentIndex(form->combo(1108)->findText("徐汇区"));
        }
        form->accept();
        return form->result();
    });
    // Each missing reply opens a form. The first form shows empty levels, and the second shows the
    // levels picked in the first, because the panel remembers them.
    net.onMissing(name);
    net.onMissing(name);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(std::string(), std::string()));
    EXPECT_EQ(opened[1], std::make_pair(std::string("上海市"), std::string("徐汇区"))) << "remembered levels";
    ASSERT_EQ(net.sent.size(), 2u);
    // An upload's record is sent with the upload flag true. Its caption is the name given when the
    // model was added.
    EXPECT_TRUE(net.sent[0].second) << "sent with the upload";
    EXPECT_EQ(net.sent[0].first.caption, "上传凳子");
    EXPECT_EQ(net.sent[0].first.fields.at("location3"), "徐汇区");
    EXPECT_TRUE(panel.uploadLocationRemembered());
    collab::getCurrentUserName().clear();
}
