// The shell as a new user meets it, on a real X display (Xvfb) against the
// loopback collaboration server: the login dialog, registration, login, the
// main frame with its tool bar, and the tool bar switching the plan, web and
// 3D views. Screenshots of each go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "app/MessageService.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CHTView.h"
#include "app/ui/CLogInDlg.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "app/ui/DialogRunner.h"
#include "app/ui/RegisterDlg.h"
#include "collab/ILogInNetService.h"
#include "platform/win/MessageBox.h"
#include "tools/collab_server/ServerProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The collaboration server binary under the build folder; the test fails at once if it cannot be
// started, because registration and login both go through it.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
const QString kShots = QString(NESTIVA_BINARY_DIR) + "/screenshots";

// Pumps Qt events in slices of at most 20 ms until done returns true or ms milliseconds pass. It
// then asks done once more, so a condition met right at the deadline still counts. For example,
// with ms 15000 and a page loaded after 3 s, it returns true after about 3 s.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The whole screen, as a person would see it.
bool shoot(const QString& name)
{
    // The pause lets pending paints reach the screen before the grab.
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QString path = kShots + "/" + name + ".png";
    // grabWindow(0) grabs the root window, i.e. the whole screen; the result is false when the PNG
    // cannot be written.
    const bool ok = screen->grabWindow(0).save(path);
    std::printf("screenshot: %s\n", qPrintable(path));
    return ok;
}

} // namespace

TEST(ShellScreens, RegisterLogInAndSwitchViews)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    QDir().mkpath(kShots);
    // The account folder is named after the process id so parallel runs keep separate accounts. It
    // is wiped first so that registering "amy" meets no existing account.
    const fs::path data = fs::temp_directory_path() / ("nestiva_accounts_" + std::to_string(::getpid()));
    fs::remove_all(data);
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", "127.0.0.1", "--data", data.string()}, 10000, true));

    std::vector<std::string> messages;
    // Every message box is recorded and answered with OK so none can block the run. The recorded
    // texts are checked at the end, where only the registration success text may appear.
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return win::IDOK;
    });
    // Counts the dialogs run, in the expected order login (1), registration (2), then login again
    // (3).
    int step = 0;
    bool loginShot = false, registerShot = false;
    // Stands in for a modal run of each dialog. It shows the dialog, fills it in, presses its
    // button itself and returns the dialog's result as exec would.
    setDialogRunner([&](QDialog& dialog) {
        ++step;
        dialog.show();
        QTest::qWait(200);
        if (auto* login = dynamic_cast<CLogInDlg*>(&dialog)) {
            // On the first login dialog the test takes a screenshot and presses register, which
            // brings the registration form through this same runner. Every later login dialog logs
            // in with the new account.
            if (step == 1) {
                loginShot = shoot("1_login");
                login->OnRegister();
            } else {
                login->userEdit()->setText("amy");
                login->passwordEdit()->setText("secret");
                login->OnLogIn();
            }
        } else if (auto* form = dynamic_cast<RegisterDlg*>(&dialog)) {
            form->setText(RegisterDlg::IDC_USER, "amy");
            form->setText(RegisterDlg::IDC_PASSWORD, "secret");
            form->setText(RegisterDlg::IDC_EMAIL, "amy@example.com");
            form->setText(RegisterDlg::IDC_FULL_NAME, "李艾米");
            QComboBox* level1 = form->combo(RegisterDlg::IDC_LOCATION1);
            // Picks the first-level location by its shown text, then calls the selection handler
            // with that index directly.
            level1->setCurrentIndex(level1->findText("中国"));
            form->OnSelectLocation1(level1->currentIndex());
            registerShot = shoot("2_register");
            form->OnOK();
        } else {
            // Any other dialog is rejected so it cannot hold up the walk.
            dialog.reject();
        }
        return dialog.result();
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        // kGoOn means start-up succeeded and the program continues into its event loop.
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);

        // The program's own event loop runs from here, as in main(): the login
        // answers arrive in it, and closing the main frame ends it.
        bool walkedThrough = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // After 60 s the watchdog ends the event loop with code 2, so a hang fails the check on
        // exec's result instead of blocking forever.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        watchdog.start(60000);
        QTimer poll;
        // Checks every 100 ms until the frame exists and its panels are made, then stops itself so
        // the walk through the views runs exactly once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!app.frame() || !app.frame()->panelsMade())
                return;
            poll.stop();
            CMainFrame& frame = *app.frame();
            EXPECT_TRUE(frame.isVisible());
            // No window manager runs under Xvfb to carry out the maximise.
            frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            EXPECT_TRUE(shoot("3_main_3d"));

            CMuneDlg* bar = frame.toolBar();
            QTest::mouseClick(bar->button(1), Qt::LeftButton); // 绘制房型
            EXPECT_EQ(frame.activeChild(), CMainFrame::PlanChild);
            EXPECT_TRUE(shoot("4_main_plan"));

            auto* web = dynamic_cast<CHTView*>(frame.childFrame(CMainFrame::WebChild)->view());
            ASSERT_NE(web, nullptr);
            bool loaded = false;
            // The handler is connected before the click so a quick load is not missed; loaded
            // keeps the ok flag of the latest finished load.
            QObject::connect(web, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
            QTest::mouseClick(bar->button(12), Qt::LeftButton); // 产品库
            EXPECT_EQ(frame.activeChild(), CMainFrame::WebChild);
            EXPECT_TRUE(waitUntil([&] { return loaded; }, 15000));
            EXPECT_TRUE(web->url().toString().endsWith("web/index.html"));
            EXPECT_TRUE(shoot("5_main_web"));

            QTest::mouseClick(bar->button(2), Qt::LeftButton); // 生成房间
            EXPECT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            EXPECT_EQ(bar->panelMode(), 3);
            EXPECT_TRUE(shoot("6_main_3d_again"));
            walkedThrough = true;
            // Closing the frame ends the event loop, so exec returns 0 and the checks below run.
            frame.close();
        });
        poll.start(100);
        // A result of 2 means the watchdog fired; the last recorded message is printed to show
        // where the walk stopped.
        EXPECT_EQ(QCoreApplication::exec(), 0) << "last message: " << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(walkedThrough);
        EXPECT_EQ(app.frame(), nullptr); // closing the frame ended the program
        EXPECT_EQ(step, 3);              // login, registration, login
        EXPECT_EQ(messages, (std::vector<std::string>{"恭喜您，注册成功！"}));
        EXPECT_EQ(collab::getCurrentUserName(), "amy");
        EXPECT_TRUE(loginShot);
        EXPECT_TRUE(registerShot);
        app.ExitInstance();
        EXPECT_EQ(app.trace().back(), "config deleted");
    }
    // The hooks are reset so later tests in the same process get the default dialog and message
    // box behaviour.
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
    server.stop();
    fs::remove_all(data);
}
