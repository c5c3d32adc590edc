/*
 * Helpers for running the whole program on an X display in tests. A loopback account server gets a
 * data folder of its own, account dialogs are answered by a script, message boxes are recorded and
 * answered, screenshots go to the build folder, and a view can be given synthetic mouse input.
 * runUntilFrameCloses drives the event loop: it polls until the main frame has its panels, sizes
 * the frame, runs the walk, and ends the loop with code 2 at a watchdog timeout. It also counts
 * Qt's GL surface warnings. runAsNewUser chains these steps in order: server, message recorder,
 * dialog runner, program, walk, then closing the frame and resetting both hooks.
 */
#include "ProgramOnDisplay.h"
#include "tests/support/TestServerAddress.h"

#include "app/ui/CDomivoApp.h"
#include "collab/ui/CLogInDlg.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ProgramParts.h"
#include "collab/ui/CTalkDlg.h"
#include "collab/ui/RegisterDlg.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace fs = std::filesystem;

namespace on_display {

QString shotFolder()
{
    return QString(NESTIVA_BINARY_DIR) + "/screenshots";
}

// Events are processed at most 20 ms at a time. done() is asked once more at the end, so a
// condition met right at the deadline still counts.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool windowManagerRunning()
{
    // A window manager answers the EWMH check on the root window.
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    // A hung or missing xprop counts as no window manager.
    if (!xprop.waitForFinished(10000))
        return false;
    return xprop.readAllStandardOutput().contains("window id");
}

QString shoot(const QString& name)
{
    // Gives pending paints time to land; window 0 grabs the whole screen. An empty string means
    // there was no screen or the save failed.
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    QDir().mkpath(shotFolder());
    const QString path = shotFolder() + "/" + name + ".png";
    if (!screen->grabWindow(0).save(path))
        return QString();
    std::printf("screenshot: %s\n", qPrintable(path));
    return path;
}

// The folder is named after the process id, so concurrent test processes keep separate accounts.
// It is emptied first, so the run starts with no registered users.
LoopbackServer::LoopbackServer()
    : data_(fs::temp_directory_path() / ("nestiva_accounts_" + std::to_string(::getpid())))
{
    fs::remove_all(data_);
}

LoopbackServer::~LoopbackServer()
{
    server_.stop();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(data_, ignored);
}

bool LoopbackServer::start()
{
    const std::string program = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
    return server_.start(program, {"--address", kTestServerIp, "--data", data_.string()}, 10000, true);
}

int answerAccountDialog(QDialog& dialog, int step, const std::string& user,
                        const std::function<void(const char*)>& beforeSubmit)
{
    // Shown and given time to paint, so screenshots taken in beforeSubmit show the filled form.
    dialog.show();
    QTest::qWait(200);
    if (auto* login = dynamic_cast<CLogInDlg*>(&dialog)) {
        if (beforeSubmit)
            beforeSubmit("login");
        // The first dialog, step 1, is sent on to registration. Later login dialogs log in with
        // the same user and the password that registration used.
        if (step == 1) {
            login->OnRegister();
        } else {
            login->userEdit()->setText(QString::fromStdString(user));
            login->passwordEdit()->setText("secret");
            login->OnLogIn();
        }
    } else if (auto* form = dynamic_cast<RegisterDlg*>(&dialog)) {
        form->setText(RegisterDlg::IDC_USER, QString::fromStdString(user));
        form->setText(RegisterDlg::IDC_PASSWORD, "secret");
        form->setText(RegisterDlg::IDC_EMAIL, QString::fromStdString(user) + "@example.com");
        form->setText(RegisterDlg::IDC_FULL_NAME, "李艾米");
        QComboBox* level1 = form->combo(RegisterDlg::IDC_LOCATION1);
        level1->setCurrentIndex(level1->findText("中国"));
        // Called by hand with the chosen index, so the form's handler runs for that country.
        form->OnSelectLocation1(level1->currentIndex());
        if (beforeSubmit)
            beforeSubmit("register");
        form->OnOK();
    } else {
        dialog.reject();
    }
    return dialog.result();
}

void recordMessages(std::vector<std::string>& messages)
{
    // The lambda keeps a reference to `messages`, which must outlive it until the function is
    // reset. Yes/No questions are answered No and every other box OK, so the question about saving
    // the scene is declined.
    win::setMessageBoxFunction([&messages](const std::string& text, const std::string&, int buttons) {
        messages.push_back(text);
        return buttons == win::MB_YESNO ? win::IDNO : win::IDOK;
    });
}

void hideTalkWindows(CMainFrame& frame)
{
    if (auto* talk = dynamic_cast<CTalkDlg*>(frame.talkPanel())) {
        talk->publicChat()->hide();
        talk->hide();
    }
}

namespace {

// Qt's word that it drew through GL into a window of the program that has no
// GL surface (a native window among widgets the main window composes
// through GL): what follows it is undefined, up to a crash.
std::atomic<int> glSurfaceFaults{0};
QtMessageHandler previousHandler = nullptr;

void watchGlSurfaces(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Counts only; the message is still passed on, so ordinary output is unchanged.
    if (text.contains("with non-opengl surface") || text.contains("Failed to make context current"))
        ++glSurfaceFaults;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

int runUntilFrameCloses(CDomivoApp& app, const std::function<void(CMainFrame&)>& walk, int ms)
{
    // Reset for each run. The Restore guard puts back the previous handler and checks the count on
    // every way out of this function.
    glSurfaceFaults = 0;
    previousHandler = qInstallMessageHandler(watchGlSurfaces);
    struct Restore {
        ~Restore()
        {
            qInstallMessageHandler(previousHandler);
            EXPECT_EQ(glSurfaceFaults.load(), 0) << "the program drew through GL into a window without a GL surface";
        }
    } restore;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Code 2 sets a timeout apart from a run whose loop ended normally.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(ms);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!app.frame() || !app.frame()->panelsMade())
            return;
        // Stopped before the walk: the walk spins the event loop itself, and a live timer would
        // enter this slot again.
        poll.stop();
        CMainFrame& frame = *app.frame();
        if (windowManagerRunning()) {
            // The window manager carries out the maximise of the login.
            waitUntil([&frame] { return frame.isMaximized(); }, 10000);
        } else {
            // Without a window manager nothing maximises the frame, so it is given the screen's
            // available area by hand.
            frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        }
        walk(frame);
        // A walk stopped by a failed assertion leaves the frame open: closed
        // here rather than at the watchdog.
        if (::testing::Test::HasFatalFailure())
            QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
    });
    poll.start(100);
    return QCoreApplication::exec();
}

int runAsNewUser(const std::string& user, std::vector<std::string>& messages,
                 const std::function<void(CMainFrame&)>& walk)
{
    LoopbackServer server;
    if (!server.start()) {
        ADD_FAILURE() << "the loopback server did not start";
        return -1;
    }
    recordMessages(messages);
    int step = 0;
    // step is incremented before the call, so the first dialog sees 1 and registers.
    setDialogRunner([&](QDialog& dialog) { return answerAccountDialog(dialog, ++step, user); });
    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    int code = -1;
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installProgramParts(app);
        if (app.InitInstance() == CDomivoApp::kGoOn) {
            code = runUntilFrameCloses(app, [&walk](CMainFrame& frame) {
                // Closes the frame after the walk even when an assertion returns early. The close
                // is posted, so it runs from the event loop once the walk is over.
                struct Closer {
                    CMainFrame& f;
                    ~Closer() { QTimer::singleShot(0, &f, [&f = f] { f.close(); }); }
                } closer{frame};
                walk(frame);
            });
        } else {
            ADD_FAILURE() << "the program did not start";
        }
        app.ExitInstance();
    }
    // The hooks capture this function's locals, so they are cleared before those go out of scope.
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
    return code;
}

void pickFromMenuSoon(const QString& text)
{
    // Armed before the right click because the menu blocks while open; the timer fires inside the
    // menu's own loop. A failed ASSERT leaves only this lambda.
    QTimer::singleShot(300, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu for " << text.toStdString();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Closing the menu lets the blocked right click return when the item is missing.
        menu->close();
        ADD_FAILURE() << "no item " << text.toStdString();
    });
}

void ViewUser::move(QPoint p)
{
    QTest::mouseMove(view, p);
    // Besides QTest's move, an event is sent straight to the view, so its handler sees the
    // position with no buttons held.
    QMouseEvent event(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
    QTest::qWait(20);
}

void ViewUser::click(int x, int y)
{
    QTest::mouseMove(view, {x, y});
    QTest::mouseClick(view, Qt::LeftButton, {}, {x, y});
    QTest::qWait(20);
}

void ViewUser::rightClick(int x, int y)
{
    QTest::mouseMove(view, {x, y});
    QTest::mouseClick(view, Qt::RightButton, {}, {x, y});
    QTest::qWait(20);
}

void ViewUser::menu(int x, int y, const QString& item)
{
    pickFromMenuSoon(item);
    rightClick(x, y);
}

void ViewUser::drag(QPoint from, QPoint to)
{
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i) {
        // Ten even steps; from (550,250) to (550,350) the moves land at y 260, 270, up to 350,
        // with the left button held.
        const QPoint p = from + (to - from) * i / 10;
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::qWait(10);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    QTest::qWait(20);
}

} // namespace on_display
