// The main frame under a window manager: after the login it fills the screen
// (maximised), whatever size Qt would give a fresh window.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CMainFrame.h"
#include "bus/MessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

TEST(FrameOnDisplay, OpensMaximisedAfterTheLogin)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(on_display::windowManagerRunning()) << "needs a window manager: run it through bash scripts/own-display";
    MessageService bus;
    CMainFrame frame;
    // Each child view is built by a factory that returns a plain empty QWidget, so the frame gets
    // its children without the real plan, 3D or web views.
    CMainFrame::Templates t;
    t.plan = [](QWidget* p) { return new QWidget(p); };
    t.view3D = [](QWidget* p) { return new QWidget(p); };
    t.web = [](QWidget* p) { return new QWidget(p); };
    frame.setTemplates(t);
    frame.setLoggedIn();
    // availableGeometry leaves out the screen areas the window manager keeps for itself, so a
    // maximised frame can match it but not the full screen size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms for at most 5 s until the frame is shown and wide enough; on a
    // 1920-pixel-wide area the limit is 1920 * 9 / 10 = 1728.
    while (timer.elapsed() < 5000 && !(frame.isVisible() && frame.width() > screen.width() * 9 / 10))
        QTest::qWait(50);
    // Half a second more lets events still pending be processed before the checks.
    QTest::qWait(500);
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_GT(frame.width(), screen.width() * 9 / 10) << frame.width() << "x" << frame.height();
    // The height check is looser than the width check; on 1080 pixels it needs more than 864.
    EXPECT_GT(frame.height(), screen.height() * 8 / 10) << frame.width() << "x" << frame.height();
    frame.close();
}
