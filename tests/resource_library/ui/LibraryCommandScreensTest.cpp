// The library panel's commands in the running program on an X display
// (Xvfb) against the loopback server: the panel-menu button's popup,
// 添加家具 with the add dialog and the category chooser answered as a user
// would (path of a generated model folder, preview, "测试凳子", 客厅家具),
// the new model first with its thumbnail and listed by library_dump, a drag
// of it onto the plan view changing nothing, a second model added and
// deleted, a sample model exported, and a package of another library loaded
// through 加载导出资源. Screenshots: <build>/screenshots/commands_*.png.
#include <gtest/gtest.h>

#include "tests/app/ui/ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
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
#include "scene3d/ISceneMag.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

Display* xDisplay()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void pointerTo(QPoint p)
{
    XTestFakeMotionEvent(xDisplay(), -1, p.x(), p.y(), 0);
    XFlush(xDisplay());
    QTest::qWait(40);
}

void button(bool down)
{
    XTestFakeButtonEvent(xDisplay(), 1, down ? True : False, 0);
    XFlush(xDisplay());
    QTest::qWait(80);
}

// A real drag through the X server: press, move in steps, release.
void dragWithPointer(QPoint from, QPoint to)
{
    pointerTo(from);
    button(true);
    for (int i = 1; i <= 12; ++i)
        pointerTo(from + (to - from) * i / 12);
    QTest::qWait(100);
    button(false);
    QTest::qWait(200);
}

// Shows a modal dialog of the walk for its screenshot, then answers it.
int showAndShoot(QDialog& d, const QString& shot)
{
    d.show();
    QTest::qWait(150);
    EXPECT_FALSE(shoot(shot).isEmpty());
    return 0;
}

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
            QMenu* menu = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                menu = panel->findChild<QMenu*>("268/1");
                return menu && menu->isVisible();
            }, 2000));
            EXPECT_FALSE(shoot("commands_1_panel_menu").isEmpty());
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
            walked = true;
            frame.close();
        });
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
}
