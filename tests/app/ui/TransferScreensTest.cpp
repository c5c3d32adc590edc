// 协同 → 上传资源 and 下载资源 in the running program on an X display against
// the loopback server: another user has uploaded a model the program's
// library lacks; two of the program's resources are chosen and uploaded one
// after the other through the transfer list; then the server's resources are
// listed in the chooser and the other user's model is downloaded into the
// library. Screenshots go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/LibraryPanelSetup.h"
#include "collab/INetClientHost.h"
#include "collab/TransferRowTable.h"
#include "collab/ui/CTranslateProgress.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CChooseResourceDialog.h"
#include "resource_library/ui/CStorageDlg.h"
#include "platform/win_gui/CChooseObject.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/collab_transfer/LoopbackFolders.h"

#include <QApplication>
#include <QComboBox>

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

using on_display::shoot;
using on_display::waitUntil;

namespace {

// File names under which the two uploaded resources appear in the transfer list; row() looks rows
// up by these names.
const char* const kBed = "nestiva_bed.mesh";
const char* const kNightstand = "nestiva_nightstand.mesh";

// setCurrentRow alone does not emit itemClicked in Qt, so the signal is emitted by hand for the
// chooser to react as it would to a mouse click.
void click(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    emit list->itemClicked(list->item(row));
}

// The lookup's result is ignored, so a name with no row yields a default-constructed row instead
// of a failure.
collab::TransferRowTable::TransferRow row(const std::string& name)
{
    collab::TransferRowTable::TransferRow r;
    CTranslateProgress::getInstance()->table().row(name, r);
    return r;
}

} // namespace

TEST(TransferScreens, UploadTwoResourcesThenDownloadAnotherUsersModel)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    // Another user uploads the fixture's model from a working folder of their own.
    TempFolder other;
    const std::filesystem::path olga = std::filesystem::path(other.path()) / "olga";
    transferloop::makeWorkingFolder(olga, true);
    // Runs the transfer tool through the shell with paths in single quotes. It registers user olga
    // with password pw and uploads the model from her own working folder, discards the tool's
    // output, and requires exit status 0.
    const std::string upload = std::string("'") + NESTIVA_BINARY_DIR + "/bin/collab_transfer' --register '" +
                               olga.string() + "' olga pw upload " + transferloop::kModel + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(upload.c_str()), 0);

    std::vector<std::string> messages;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return win::IDOK;
    });
    int step = 0;
    int uploadChoosers = 0, downloadChoosers = 0, offered = 0;
    // Every modal dialog passes through this runner. Dialogs other than the chooser are account
    // dialogs, answered as "amy" with a step count that rises with each one.
    setDialogRunner([&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CChooseResourceDialog*>(&dialog);
        if (!chooser)
            return on_display::answerAccountDialog(dialog, ++step, "amy");
        chooser->show();
        // Waits for the first paint so the chooser's screenshot shows its content.
        waitUntil([&] { return chooser->painted(); }, 5000);
        // showLibrary separates the upload chooser, which shows the program's library tree, from
        // the download chooser, which lists the server's resources.
        if (chooser->showLibrary) {
            ++uploadChoosers;
            const auto found = chooser->tree()->findItems("卧室家具", Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return static_cast<int>(QDialog::Rejected);
            chooser->tree()->setCurrentItem(found.front());
            for (int i = chooser->resources()->count() - 1; i >= 0; --i) {
                const QString label = chooser->resources()->item(i)->text();
                if (label == "双人床" || label == "床头柜")
                    click(chooser->resources(), i);
            }
            shoot("transfer_1_upload_chooser");
        } else {
            ++downloadChoosers;
            offered = chooser->resources()->count();
            for (int i = 0; i < chooser->resources()->count(); ++i)
                if (chooser->resources()->item(i)->text().toStdString() == transferloop::kModel)
                    click(chooser->resources(), i);
            shoot("transfer_4_download_chooser");
        }
        // Accepting before returning the result makes the runner report Accepted, so the command
        // goes on to transfer the clicked resources.
        chooser->accept();
        return chooser->result();
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    // The program's library lacks the other user's model.
    transferloop::dropModel(CDomivoApp::startFolder());
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walkedThrough = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            // The library, read once the frame made its panels.
            ResourceMag* library = ResourceMag::Instance();
            // The earlier dropModel call must have removed the model, otherwise the download
            // proves nothing.
            ASSERT_FALSE(library->registry().hasResource(transferloop::kModel));
            auto* panel = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(waitUntil([&] { return panel->filled() && panel->list()->count() > 0; }, 5000));
            const int before = panel->list()->count();
            // The collaboration menu, open.
            QMenu* collab = nullptr;
            // Finds the 协同 menu by its title and opens it through the menu bar's active action,
            // then hides it again before the commands run.
            for (QAction* a : frame.menuBar()->actions())
                if (a->text() == "协同" && a->menu())
                    collab = a->menu();
            ASSERT_NE(collab, nullptr);
            frame.menuBar()->setActiveAction(collab->menuAction());
            waitUntil([&] { return collab->isVisible(); }, 3000);
            EXPECT_FALSE(shoot("transfer_0_menu").isEmpty());
            collab->hide();

            // On loopback both uploads end within the pause before a screenshot:
            // the server's answers wait until the list with the first upload
            // running and the second waiting has been taken.
            collab::INetClientHost& host = collab::getNetClientHost();
            host.setHandOver(nullptr);
            ASSERT_TRUE(frame.OnCommand(CMainFrame::ID_UPLOAD_RESOURCE));
            EXPECT_EQ(uploadChoosers, 1);
            // The first runs, the second waits.
            const std::string first = row(kBed).statusLabel == "等待中...." ? kNightstand : kBed;
            const std::string second = first == kBed ? kNightstand : kBed;
            EXPECT_EQ(row(second).statusLabel, "等待中....");
            EXPECT_TRUE(CTranslateProgress::getInstance()->isVisible());
            EXPECT_FALSE(shoot("transfer_2_upload_running").isEmpty());
            // Checked again after the screenshot, which must not have let the waiting upload
            // start.
            EXPECT_EQ(row(second).statusLabel, "等待中....");
            // From now on each handed-over task is queued onto the Qt event loop, so it runs on
            // the UI thread. drainHandedOver then releases the tasks held so far.
            host.setHandOver([](collab::INetClientHost::Task task) {
                QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
            });
            host.drainHandedOver();
            EXPECT_TRUE(waitUntil([&] { return row(kBed).progress >= 1.0f && row(kNightstand).progress >= 1.0f; },
                                  30000));
            EXPECT_FALSE(shoot("transfer_3_upload_done").isEmpty());

            // The download chooser clicks the other user's model, whose row must reach full
            // progress once the library holds it.
            ASSERT_TRUE(frame.OnCommand(CMainFrame::ID_DOWNLOAD_RESOURCE));
            EXPECT_TRUE(waitUntil([&] { return library->registry().hasResource(transferloop::kModel); }, 30000));
            EXPECT_TRUE(waitUntil([&] { return row(transferloop::kModel).progress >= 1.0f; }, 5000));
            EXPECT_EQ(downloadChoosers, 1);
            EXPECT_EQ(offered, 3) << "the two uploads and the other user's model";
            int category = 0, sub = 0;
            // Only the success of the lookup is checked; category and sub are filled but not
            // compared.
            EXPECT_TRUE(library->findResourceFolder(transferloop::kModel, category, sub));
            EXPECT_FALSE(shoot("transfer_5_download_done").isEmpty());
            // The library panel lists it among the living-room furniture.
            CTranslateProgress::getInstance()->hide();
            QComboBox* categories = panel->categories();
            // QComboBox::setCurrentIndex does not emit activated, so the signal is emitted by hand
            // to make the panel refill as it would on a user's pick.
            const int all = categories->findText("全部商品");
            categories->setCurrentIndex(all);
            emit categories->activated(all);
            EXPECT_TRUE(waitUntil([&] { return panel->list()->count() == before + 1; }, 3000));
            const int living = categories->findText("客厅家具");
            categories->setCurrentIndex(living);
            emit categories->activated(living);
            // The living-room refill has no count to wait for, so a short pause lets it run before
            // the labels are scanned.
            QTest::qWait(100);
            bool listed = false;
            // The downloaded model is looked for under its label 单人沙发.
            for (int i = 0; i < panel->list()->count(); ++i)
                listed = listed || panel->list()->item(i)->text() == "单人沙发";
            EXPECT_TRUE(listed);
            EXPECT_FALSE(shoot("transfer_6_library_lists_it").isEmpty());
            walkedThrough = true;
            frame.close();
        });
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(walkedThrough);
        app.ExitInstance();
    }
    // Both hooks are reset so later tests in the same process get the default dialog and
    // message-box behaviour.
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
