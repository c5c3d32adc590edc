// 协同 → 下载资源 in the running program on an X display while the server dies:
// another user has uploaded the sofa and a model of some tens of MB; the
// program downloads the sofa, which keeps no package file behind, then the big
// model, and the server is killed as its first bytes land. The row says 下载失败
// where it can be read (soon: the file connection's end tells it), the package
// folder keeps no package of it, whole, partial or empty, and the library did
// not take it in. Screenshot: <build>/screenshots/transfer_loss_failed_row.png.
#include <gtest/gtest.h>

#include "BigModelInLibrary.h"
#include "ProgramOnDisplay.h"

#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/LibraryPanelSetup.h"
#include "collab/IFileTransferService.h"
#include "collab/ui/CTranslateProgress.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CChooseResourceDialog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerAddress.h"
#include "tests/tools/collab_transfer/LoopbackFolders.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using on_display::shoot;
using on_display::waitUntil;
namespace fs = std::filesystem;

namespace {

// Kills the server as soon as the first bytes of `part` are on the disk: a
// thread of its own, so a busy UI thread cannot let the download finish first.
class KillOnFirstBytes {
public:
    KillOnFirstBytes(fs::path part, pid_t server)
        : thread_([this, part, server] {
              std::error_code ec;
              while (!stop_) {
                  if (fs::exists(part, ec) && fs::file_size(part, ec) > 0 && !ec) {
                      ::kill(server, SIGKILL);
                      killed_ = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          })
    {
    }
    ~KillOnFirstBytes()
    {
        stop_ = true;
        thread_.join();
    }
    bool killed() const { return killed_; }

private:
    std::atomic<bool> stop_{false}, killed_{false};
    std::thread thread_;
};

// The row's texts as the list shows them: each cut to its column's width.
std::string shownRow(const std::string& name)
{
    collab::TransferRowTable::TransferRow row;
    if (!CTranslateProgress::getInstance()->table().row(name, row))
        return {};
    QTreeWidget* list = CTranslateProgress::getInstance()->list();
    QTreeWidgetItem* item = list->topLevelItem(row.item);
    const QFontMetrics metrics(list->font());
    std::string out;
    for (int c = 0; item && c < list->columnCount(); ++c) {
        const int room = list->columnWidth(c) - 8; // the cell's margins
        out += (c ? " | " : "") + metrics.elidedText(item->text(c), list->textElideMode(), room).toStdString();
    }
    return out;
}

// The package folder's files that belong to `package` (whole, partial or empty).
std::vector<std::string> filesOf(const fs::path& folder, const std::string& package)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(package) != std::string::npos)
            out.push_back(name + " (" + std::to_string(fs::file_size(e.path())) + " bytes)");
    }
    return out;
}

} // namespace

TEST(TransferLossScreen, ServerKilledDuringADownloadFailsItsRowAndLeavesNoPackage)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    TempFolder accounts, other;
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server",
                             {"--address", kTestServerIp, "--data", accounts.path()}, 10000, true));
    // Another user uploads the shipped sofa and a model big enough to be cut.
    const fs::path olga = fs::path(other.path()) / "olga";
    transferloop::makeWorkingFolder(olga, true);
    const std::string big = addBigModel(olga, fs::path(other.path()) / "scratch", 40);
    ASSERT_FALSE(big.empty()) << "the big model in the other user's library";
    for (const std::string& name : {std::string(transferloop::kModel), big}) {
        const std::string upload = std::string("'") + NESTIVA_BINARY_DIR + "/bin/collab_transfer' " +
                                   (name == big ? "" : "--register ") + "'" + olga.string() + "' olga pw upload " +
                                   name + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(upload.c_str()), 0) << name;
    }

    std::vector<std::string> messages;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return win::IDOK;
    });
    // The first 下载资源 takes the sofa, the second the big model.
    int step = 0, choosers = 0;
    setDialogRunner([&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CChooseResourceDialog*>(&dialog);
        if (!chooser)
            return on_display::answerAccountDialog(dialog, ++step, "amy");
        const std::string wanted = choosers++ == 0 ? transferloop::kModel : big;
        for (int i = 0; i < chooser->resources()->count(); ++i)
            if (chooser->resources()->item(i)->text().toStdString() == wanted) {
                chooser->resources()->setCurrentRow(i);
                emit chooser->resources()->itemClicked(chooser->resources()->item(i));
            }
        chooser->accept();
        return chooser->result();
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    transferloop::dropModel(CDomivoApp::startFolder());
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walkedThrough = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            ResourceMag* library = ResourceMag::Instance();
            const fs::path packages = fs::absolute(LibraryFolders::folder("compressResource"));
            // A download that completes keeps no package of it either.
            ASSERT_TRUE(frame.OnCommand(CMainFrame::ID_DOWNLOAD_RESOURCE));
            ASSERT_TRUE(waitUntil([&] { return library->registry().hasResource(transferloop::kModel); }, 30000));
            EXPECT_TRUE(filesOf(packages, collab::packageNameOf(transferloop::kModel)).empty())
                << ::testing::PrintToString(filesOf(packages, collab::packageNameOf(transferloop::kModel)));

            const std::string package = collab::packageNameOf(big);
            auto killer = std::make_unique<KillOnFirstBytes>(packages / ("." + package + ".part"), server.pid());
            ASSERT_TRUE(frame.OnCommand(CMainFrame::ID_DOWNLOAD_RESOURCE));
            ASSERT_TRUE(waitUntil([&] { return killer->killed(); }, 30000)) << "the download never began";
            EXPECT_EQ(choosers, 2);
            killer.reset();
            server.stop();

            // The row says so, readably, within the service's time-out.
            const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
                collab::IFileTransferService::kStallAfter + std::chrono::seconds(5));
            EXPECT_TRUE(waitUntil([&] { return shownRow(big).find("下载失败") != std::string::npos; },
                                  int(limit.count())))
                << shownRow(big);
            std::printf("the failed row: %s\n", shownRow(big).c_str());
            EXPECT_FALSE(shoot("transfer_loss_failed_row").isEmpty());
            EXPECT_TRUE(filesOf(packages, package).empty()) << ::testing::PrintToString(filesOf(packages, package));
            EXPECT_FALSE(library->registry().hasResource(big));
            walkedThrough = true;
            frame.close();
        }, 150000);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walkedThrough);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
