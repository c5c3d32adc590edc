// The library panel's commands in the running program on an X display
// (Xvfb) against the loopback server: the panel-menu button's popup,
// 添加家具 with the add dialog and the category chooser answered as a user
// would (path of a generated model folder, preview, "测试凳子", 客厅家具),
// the new model first with its thumbnail and listed by library_dump, a drag
// of it onto the plan view changing nothing, a second model added and
// deleted, a sample model exported, and a package of another library loaded
// through 加载导出资源; logged in, a model, a picture, the house plan and a
// saved sample scene uploaded through 上传资源 with their property forms
// and edited through 属性 over the loopback server; and a second run of
// the program in the same working folder showing the first model in its
// category, not the deleted one. Screenshots:
// <build>/screenshots/commands_*.png.
#include <gtest/gtest.h>

#include "tests/app/ui/ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/WorkingFolder.h"
#include "app/ui/CMuneDlg.h"
#include "platform/win_gui/CButtonST.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "plan2d/doc/I2DScene.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CAddModelDialog.h"
#include "resource_library/ui/CCompressProSetDlg.h"
#include "resource_library/ui/CModelTypeChooseDlg.h"
#include "resource_library/ui/CStorageDlg.h"
#include "app/ui/LibraryPanelSetup.h"
#include "app/ui/TransferCommands.h"
#include "collab/FileTransferServiceHolder.h"
#include "collab/TransferRowTable.h"
#include "collab/ui/CTranslateProgress.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ui/PropertyForm.h"
#include "scene3d/ui/SaveSceneFileDlg.h"
#include "scene3d/ISceneMag.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "PointerThroughX.h"

using on_display::shoot;
using on_display::waitUntil;
namespace fs = std::filesystem;

namespace {

int run(const std::string& command, std::string* out = nullptr)
{
    std::FILE* p = ::popen((command.find("2>&1") == std::string::npos ? command + " 2>/dev/null" : command).c_str(), "r");
    if (!p)
        return -1;
    char buffer[4096];
    std::size_t n;
    std::string text;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Shows a modal dialog of the walk for its screenshot, then answers it.
int showAndShoot(QDialog& d, const QString& shot)
{
    d.show();
    QTest::qWait(150);
    EXPECT_FALSE(shoot(shot).isEmpty());
    return 0;
}

constexpr int ID_BUILD = 32772, ID_SAVE_AS = 32783;

float rowProgress(const std::string& name)
{
    collab::TransferRowTable::TransferRow r;
    return CTranslateProgress::getInstance()->table().row(name, r) ? r.progress : -1.0f;
}

// The working folder of a first run, for the second run started from it.
const char* const kFirstRunFolder = "NESTIVA_FIRST_RUN_FOLDER";

} // namespace

TEST(LibraryCommandScreens, AddDeleteExportAndLoadInTheProgram)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    TempFolder scratch;
    const std::string model = scratch.file("stool");
    ASSERT_EQ(run(std::string(LIBRARY_GEN) + " --model-folder coffeetable " + model), 0);
    // A package of another library: a copy of media/ with one model added.
    const std::string other = scratch.file("other");
    fs::copy(NESTIVA_MEDIA_DIR, other, fs::copy_options::recursive);
    std::string added;
    ASSERT_EQ(run(std::string(LIBRARY_ADD) + " " + other + " model " + model + "/nestiva_coffeetable.mesh " + model +
                      "/nestiva_coffeetable_preview.jpeg 3 别处的茶几", &added), 0);
    const std::string otherName = added.substr(7, added.size() - 8);
    const std::string otherPackage = scratch.file("other.nvsx");
    ASSERT_EQ(run(std::string(NVSX_PACK) + " export " + other + " -o " + otherPackage + " " + otherName), 0);

    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    std::vector<std::string> messages;
    int answerYes = 0;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int buttons) {
        messages.push_back(text);
        if (buttons == win::MB_YESNO && answerYes > 0) {
            --answerYes;
            return win::IDYES;
        }
        return buttons == win::MB_YESNO ? win::IDNO : win::IDOK;
    });
    int step = 0;
    bool loggedIn = false;
    // The add dialog's answers for the walk's next add.
    std::string addCaption;
    // The property forms met (template id, mode), the text typed into each
    // new form and what the edit forms showed of it.
    std::vector<std::string> forms, shownTyped;
    std::map<std::string, int> typedControl{{"339", 1006}, {"338", 1006}, {"340", 1011}, {"341", 1006}};
    std::map<std::string, std::string> typedText{
        {"339", "测试牌子"}, {"338", "墙纸牌子"}, {"340", "测试小区"}, {"341", "测试设计师"}};
    bool changeBrand = true;
    std::map<std::string, int> shots;
    const std::string exported = scratch.file("exported.nvsx");
    setDialogRunner([&](QDialog& dialog) -> int {
        if (!loggedIn)
            return on_display::answerAccountDialog(dialog, ++step, "lin");
        if (auto* chooser = dynamic_cast<CModelTypeChooseDlg*>(&dialog)) {
            chooser->fillOnce();
            const auto found = chooser->tree()->findItems("+客厅家具", Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return QDialog::Rejected;
            chooser->tree()->setCurrentItem(found.front());
            showAndShoot(dialog, "commands_3_category_chooser");
            chooser->hide();
            return QDialog::Accepted;
        }
        if (auto* add = dynamic_cast<CAddModelDialog*>(&dialog)) {
            add->pathEdit()->setText(QString::fromStdString(model + "/nestiva_coffeetable.mesh"));
            add->previewEdit()->setText(QString::fromStdString(model + "/nestiva_coffeetable_preview.jpeg"));
            add->nameEdit()->setText(QString::fromStdString(addCaption));
            showAndShoot(dialog, "commands_2_add_dialog");
            add->accept();
            add->hide();
            return add->result();
        }
        if (auto* settings = dynamic_cast<CCompressProSetDlg*>(&dialog)) {
            settings->setPath(QString::fromStdString(exported));
            showAndShoot(dialog, "commands_6_export_settings");
            settings->hide();
            return QDialog::Accepted;
        }
        if (auto* save = dynamic_cast<SaveSceneFileDlg*>(&dialog)) {
            save->findChild<QLineEdit*>("1005")->setText("测试户型");
            save->findChild<QLineEdit*>("1006")->setText("测试样板间");
            save->findChild<QLineEdit*>("1007")->setText(
                QString::fromStdString(CDomivoApp::startFolder() + "/texture/nestiva_desk_wood.jpg"));
            save->readEdits();
            return QDialog::Accepted;
        }
        if (auto* form = dynamic_cast<PropertyForm*>(&dialog)) {
            // New mode: a text typed into the form's first free edit; edit
            // mode: what the server holds is shown (and the model's brand
            // changed once).
            const std::string id = form->objectName().toStdString();
            forms.push_back(id + (form->editMode ? " edit" : " new"));
            form->show();
            QTest::qWait(250);
            auto* typed = qobject_cast<QLineEdit*>(form->control(typedControl[id]));
            if (!form->editMode && typed)
                typed->setText(QString::fromStdString(typedText[id]));
            if (form->editMode && typed)
                shownTyped.push_back(typed->text().toStdString());
            QTest::qWait(100);
            // A form met again keeps its first picture.
            const std::string shot = "commands_form_" + id + (form->editMode ? "_edit" : "_new");
            const int again = shots[shot]++;
            EXPECT_FALSE(shoot(QString::fromStdString(again ? shot + "_" + std::to_string(again + 1) : shot)).isEmpty());
            if (form->editMode && id == "339" && typed && changeBrand) {
                changeBrand = false;
                typed->setText("改过的牌子");
            }
            form->accept();
            form->hide();
            return form->result();
        }
        return QDialog::Rejected;
    });

    std::string firstName, secondName;
    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            loggedIn = true;
            auto* panel = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(waitUntil([&] { return panel->filled() && panel->list()->count() > 0; }, 5000));
            const int before = panel->list()->count();

            // The panel-menu button opens popup 1 at the cursor.
            QTest::mouseClick(panel->button(CStorageDlg::IDC_MENU), Qt::LeftButton);
            // The menu deletes itself once closed (as when the program loses
            // the focus): held by a guarded pointer.
            QPointer<QMenu> menu;
            ASSERT_TRUE(waitUntil([&] {
                menu = panel->findChild<QMenu*>("268/1");
                return menu && menu->isVisible();
            }, 2000));
            EXPECT_FALSE(shoot("commands_1_panel_menu").isEmpty());
            ASSERT_FALSE(menu.isNull()) << "the panel menu closed by itself";
            QAction* addFurniture = menu->findChild<QAction*>("32857");
            ASSERT_NE(addFurniture, nullptr);
            menu->close();
            addCaption = "测试凳子";
            addFurniture->trigger();
            ASSERT_TRUE(waitUntil([&] { return panel->list()->count() == before + 1; }, 5000));
            firstName = panel->listing().addedOrder().back();
            EXPECT_EQ(panel->list()->item(0)->text(), "测试凳子");
            EXPECT_TRUE(waitUntil([&] { return !panel->list()->item(0)->icon().isNull(); }, 2000));
            QTest::qWait(200);
            EXPECT_FALSE(shoot("commands_4_added_first").isEmpty());

            // Dragged onto the plan view: consumed, the plan stays empty.
            QTest::mouseClick(frame.toolBar()->button(1), Qt::LeftButton);
            QWidget* planView = frame.childFrame(CMainFrame::PlanChild)->view();
            ASSERT_TRUE(waitUntil([&] { return planView->isVisible() && planView->width() > 600; }, 3000));
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            const std::size_t walls = scenes->get2DScene().document().plan().walls().size();
            const std::string planBefore = scenes->currentPlanName();
            CChooseObject* list = panel->list();
            const QPoint from = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
            dragWithPointer(from, planView->mapToGlobal(QPoint(planView->width() * 2 / 3, planView->height() / 2)));
            EXPECT_EQ(scenes->get2DScene().document().plan().walls().size(), walls);
            EXPECT_EQ(scenes->currentPlanName(), planBefore);
            pointerTo(from);
            waitUntil([&] { return scenes->dropState == ISceneMag::DROP_NONE; }, 1000);

            // A second model, then deleted with Yes.
            addCaption = "第二个凳子";
            panel->runCommand(CStorageDlg::ID_ADD_FURNITURE_HERE);
            ASSERT_TRUE(waitUntil([&] { return panel->list()->count() == before + 2; }, 5000));
            secondName = panel->listing().addedOrder().back();
            EXPECT_EQ(panel->list()->item(0)->text(), "第二个凳子");
            panel->setTargetName(secondName);
            answerYes = 1;
            panel->runCommand(CStorageDlg::ID_DELETE_RESOURCE);
            EXPECT_EQ(panel->list()->count(), before + 1);
            EXPECT_EQ(panel->list()->item(0)->text(), "测试凳子");
            EXPECT_FALSE(shoot("commands_5_second_deleted").isEmpty());

            // A sample model exported.
            panel->setTargetName("nestiva_sofa3.mesh");
            panel->runCommand(CStorageDlg::ID_EXPORT_RESOURCE);
            EXPECT_TRUE(fs::is_regular_file(exported));

            // 加载导出资源: the frame opens the other library's package.
            frame.setOpenFileChooser([&](const QString&, std::string& path) {
                path = otherPackage;
                return true;
            });
            panel->runCommand(CStorageDlg::ID_LOAD_EXPORT);
            ASSERT_TRUE(waitUntil([&] { return panel->list()->count() == before + 2; }, 5000));
            EXPECT_TRUE(ResourceMag::Instance()->isFiledAndKnown(otherName));
            QTest::qWait(200);
            EXPECT_FALSE(shoot("commands_7_package_loaded").isEmpty());

            // The item popup over the new model.
            panel->setTargetName(firstName);
            QMenu* itemMenu = panel->makeContextMenu(1);
            itemMenu->popup(panel->list()->viewport()->mapToGlobal(QPoint(40, 40)));
            QTest::qWait(200);
            EXPECT_FALSE(shoot("commands_8_item_menu").isEmpty());
            itemMenu->close();
            delete itemMenu;

            // The transfer was made once the folder table was read: files
            // travel through the package folder.
            ASSERT_NE(transferHolder(), nullptr);
            EXPECT_GT(transferHolder()->service().packageFolderId(), 0);
            EXPECT_EQ(transferHolder()->service().packageFolderId(), LibraryFolders::resourceType("compressResource"));

            // A sample scene of the sample flat, saved into the library.
            ISceneMag* sceneMag = ISceneMag::getInstance();
            ASSERT_TRUE(sceneMag->openPlanFile("nestiva_flat.2dhouse"));
            frame.OnCommand(ID_BUILD);
            QTest::qWait(200);
            messages.clear();
            frame.OnCommand(ID_SAVE_AS);
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
            const std::string sceneName = sceneMag->sceneName;
            ASSERT_FALSE(sceneName.empty());

            // 上传资源 and 属性 for each kind: the form new, the upload
            // through the transfer list, then the record the server holds.
            auto uploadThenEdit = [&](const std::string& name, const std::string& id) {
                const std::size_t seen = forms.size();
                panel->setTargetName(name);
                ASSERT_TRUE(panel->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE));
                ASSERT_TRUE(waitUntil([&] { return forms.size() == seen + 1; }, 10000)) << name;
                EXPECT_EQ(forms.back(), id + " new");
                EXPECT_TRUE(waitUntil([&] { return rowProgress(name) >= 1.0f; }, 30000)) << name;
                panel->runCommand(CStorageDlg::ID_PROPERTIES);
                ASSERT_TRUE(waitUntil([&] { return forms.size() == seen + 2; }, 10000)) << name;
                EXPECT_EQ(forms.back(), id + " edit");
                EXPECT_EQ(shownTyped.back(), typedText[id]) << name;
            };
            uploadThenEdit(firstName, "339");
            uploadThenEdit("nestiva_wall_linen.jpg", "338");
            uploadThenEdit("nestiva_flat.2dhouse", "340");
            uploadThenEdit(sceneName, "341");
            CTranslateProgress::getInstance()->show();
            QTest::qWait(300);
            EXPECT_FALSE(shoot("commands_11_uploads_done").isEmpty());
            CTranslateProgress::getInstance()->hide();
            // The model's edited brand came back from the server.
            panel->setTargetName(firstName);
            panel->runCommand(CStorageDlg::ID_PROPERTIES);
            ASSERT_TRUE(waitUntil([&] { return shownTyped.size() == 5; }, 10000));
            EXPECT_EQ(shownTyped.back(), "改过的牌子");
            // Uploading it again: the server holds it.
            messages.clear();
            panel->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
            EXPECT_TRUE(waitUntil([&] { return !messages.empty(); }, 10000));
            EXPECT_EQ(messages, std::vector<std::string>{CStorageDlg::kExistsOnServer});
            walked = true;
            frame.close();
        }, 180000);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);

    // What a second start reads: library_dump of the working folder.
    std::string dump;
    const std::string dumpCommand = std::string(LIBRARY_DUMP) + " " + QDir::currentPath().toStdString();
    if (run(dumpCommand, &dump) != 0) {
        std::string problems;
        run(dumpCommand + " 2>&1 >/dev/null; true", &problems);
        ADD_FAILURE() << "library_dump: " << problems;
    }
    EXPECT_NE(dump.find("\t1\t" + firstName + "\t"), std::string::npos) << dump;
    EXPECT_NE(dump.find("测试凳子\tthumb"), std::string::npos);
    EXPECT_EQ(dump.find(secondName), std::string::npos) << "the deleted one is not in the tree";
    EXPECT_NE(dump.find(otherName), std::string::npos);

    // A second run in the same working folder, in a process of its own
    // (the library is process-wide), against the same server.
    std::string second;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int secondRun = run(std::string(kFirstRunFolder) + "='" + QDir::currentPath().toStdString() + "' '" + self +
                                  "' --gtest_also_run_disabled_tests"
                                  " --gtest_filter=LibraryCommandScreens.DISABLED_SecondRunShowsTheFirstModelInItsPlace 2>&1",
                              &second);
    EXPECT_EQ(secondRun, 0) << second;
}

// Started by the test above with the working folder of its run (disabled on
// its own): the library panel of a second start lists the first added
// model among the living-room furniture, and not the deleted one.
TEST(LibraryCommandScreens, DISABLED_SecondRunShowsTheFirstModelInItsPlace)
{
    const char* first = std::getenv(kFirstRunFolder);
    ASSERT_NE(first, nullptr) << "started by AddDeleteExportAndLoadInTheProgram";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path own = WorkingFolder::defaultFolder();
    for (const auto& entry : fs::directory_iterator(first))
        if (entry.path().filename() != "netConnect.cfg")
            fs::copy(entry.path(), own / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    int step = 0;
    setDialogRunner([&](QDialog& dialog) { return on_display::answerAccountDialog(dialog, ++step, "lin2"); });
    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            auto* panel = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(waitUntil([&] { return panel->filled() && panel->list()->count() > 0; }, 5000));
            QComboBox* categories = panel->categories();
            const int living = categories->findText("客厅家具");
            ASSERT_GE(living, 0);
            categories->setCurrentIndex(living);
            emit categories->activated(living);
            QTest::qWait(300);
            std::vector<std::string> listed;
            for (int i = 0; i < panel->list()->count(); ++i)
                listed.push_back(panel->list()->item(i)->text().toStdString());
            EXPECT_NE(std::find(listed.begin(), listed.end(), "测试凳子"), listed.end());
            EXPECT_EQ(std::find(listed.begin(), listed.end(), "第二个凳子"), listed.end());
            EXPECT_FALSE(shoot("commands_12_second_run").isEmpty());
            walked = true;
            frame.close();
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
