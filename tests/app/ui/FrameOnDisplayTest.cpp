// The main frame under a window manager: after the login it fills the screen
// (maximised), whatever size Qt would give a fresh window.
#include <gtest/gtest.h>

#include "app/ui/CMainFrame.h"
#include "bus/MessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts openbox on the test display when it is installed; stops it at the end.
class WindowManager
{
public:
    WindowManager()
    {
        if (::access("/usr/bin/openbox", X_OK) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QTest::qWait(1000);
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

} // namespace

TEST(FrameOnDisplay, OpensMaximisedAfterTheLogin)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    WindowManager manager;
    if (!manager.running())
        GTEST_SKIP() << "no window manager installed";
    MessageService bus;
    CMainFrame frame;
    CMainFrame::Templates t;
    t.plan = [](QWidget* p) { return new QWidget(p); };
    t.view3D = [](QWidget* p) { return new QWidget(p); };
    t.web = [](QWidget* p) { return new QWidget(p); };
    frame.setTemplates(t);
    frame.setLoggedIn();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && !(frame.isVisible() && frame.width() > screen.width() * 9 / 10))
        QTest::qWait(50);
    QTest::qWait(500);
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_GT(frame.width(), screen.width() * 9 / 10) << frame.width() << "x" << frame.height();
    EXPECT_GT(frame.height(), screen.height() * 8 / 10) << frame.width() << "x" << frame.height();
    frame.close();
}
