// The talk windows under a window manager: the contact panel, made at the
// login before the main frame is shown, its public chat and a private chat
// belong to the frame (transient for it), stay in front of it after clicks
// on the frame, also after it was restored and maximised again, and a chat
// that opens takes the keyboard in its input.
#include <gtest/gtest.h>


#include "app/ui/CMainFrame.h"
#include "bus/MessageService.h"
#include "collab/TalkMessages.h"
#include "collab/ui/CTalkDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "OpenboxOnDisplay.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(50);
    return done();
}

// What the window manager knows of the windows, read as another client.
class XScreenUser
{
public:
    XScreenUser() : display_(XOpenDisplay(nullptr)) {}
    ~XScreenUser()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool open() const { return display_ != nullptr; }

    Window transientFor(const QWidget& w) const
    {
        Window owner = 0;
        if (!XGetTransientForHint(display_, static_cast<Window>(w.winId()), &owner))
            return 0;
        return owner;
    }
    // Whether `upper` is stacked above `lower` (both managed).
    bool above(const QWidget& upper, const QWidget& lower) const
    {
        return stackedAbove(display_, static_cast<Window>(upper.winId()), static_cast<Window>(lower.winId()));
    }
    void click(QPoint at)
    {
        XTestFakeMotionEvent(display_, -1, at.x(), at.y(), 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        QTest::qWait(600);
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            const KeyCode code = XKeysymToKeycode(display_, static_cast<KeySym>(static_cast<unsigned char>(*c)));
            XTestFakeKeyEvent(display_, code, True, 0);
            XTestFakeKeyEvent(display_, code, False, 0);
        }
        XFlush(display_);
        QTest::qWait(300);
    }

private:
    Display* display_;
};

} // namespace

TEST(TalkWindowsOnDisplay, BelongToTheFrameAndTakeTheKeyboard)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    OpenboxOnDisplay manager;
    if (!manager.running())
        GTEST_SKIP() << "openbox is not installed or could not start";
    XScreenUser screen;
    ASSERT_TRUE(screen.open());
    MessageService bus;
    CMainFrame frame;
    CMainFrame::Templates t;
    t.plan = [](QWidget* p) { return new QWidget(p); };
    t.view3D = [](QWidget* p) { return new QWidget(p); };
    t.web = [](QWidget* p) { return new QWidget(p); };
    frame.setTemplates(t);
    // As at the login: the panel (and its public chat) before the frame is shown.
    auto* panel = new CTalkDlg(&frame);
    frame.setSidePanels(nullptr, panel);
    CShareTalkDlg* publicChat = panel->publicChat();
    frame.setLoggedIn();
    ASSERT_TRUE(waitUntil([&] { return frame.isVisible() && panel->isVisible(); }, 10000));
    QTest::qWait(1000);

    const Window frameWindow = static_cast<Window>(frame.winId());
    EXPECT_EQ(screen.transientFor(*panel), frameWindow) << "the contact panel belongs to the frame";
    EXPECT_EQ(screen.transientFor(*publicChat), frameWindow) << "so does the public chat";
    // A click on the frame brings it to the front, and its talk windows with it.
    const QPoint onFrame = frame.mapToGlobal(QPoint(frame.width() / 3, frame.height() / 2));
    screen.click(onFrame);
    EXPECT_TRUE(screen.above(*panel, frame));
    EXPECT_TRUE(screen.above(*publicChat, frame));

    // A private chat opened by a double click takes the keyboard.
    collab::s2cEvtClientListMsg list;
    list.ownId = 3;
    list.clients = {{5, "bo"}};
    panel->onNetEvent(list.id(), list);
    ASSERT_EQ(panel->contactList()->count(), 1);
    panel->openChat(panel->contactList()->item(0));
    CP2PTalkDlg* chat = panel->privateChat(5);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(waitUntil([&] { return chat->isActiveWindow(); }, 5000)) << "the chat is the active window";
    screen.type("hi");
    EXPECT_EQ(chat->edit()->text(), "hi") << "typing goes to the chat's input";
    EXPECT_EQ(screen.transientFor(*chat), frameWindow);
    screen.click(onFrame);
    EXPECT_TRUE(screen.above(*chat, frame));
    EXPECT_TRUE(screen.above(*panel, frame));

    // Restored and maximised again: still in front after a click on the frame.
    frame.showNormal();
    QTest::qWait(800);
    frame.showMaximized();
    QTest::qWait(800);
    screen.click(frame.mapToGlobal(QPoint(frame.width() / 3, frame.height() / 2)));
    EXPECT_TRUE(screen.above(*panel, frame));
    EXPECT_TRUE(screen.above(*publicChat, frame));
    EXPECT_TRUE(screen.above(*chat, frame));
    frame.setSidePanels(nullptr, nullptr);
    delete panel;
    frame.close();
}
