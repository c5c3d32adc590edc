// One designer at a desktop, with the real start under the window manager and
// real X input (XTest): after the login the frame is maximised with its panels
// laid out for that size (the library panel shown at the left) and restores to
// a usable size; a DXF drawing imported
// from the 3D view lands centred in the plan view; in the roam view W is held
// and released, then the left button looks round, and the walk loop has
// ended, the view still paints and the menus still open. Screenshots go to <build>/screenshots/desktop_*.png.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ToolBarModel.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "bus/MessageIds.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IWorld.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using on_display::shoot;
using on_display::waitUntil;
using yake::math::Vector3;

namespace {

constexpr int ID_BUILD = 32772;
constexpr int ID_IMPORT_DXF = 32884;

// A person's keyboard and mouse on the test display, through the X server
// (focus, grabs and key repeat as a user has them). Usable from another
// thread: it has its own connection.
class XUser
{
public:
    XUser() : display_(XOpenDisplay(nullptr)) {}
    ~XUser()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    void pointerTo(QPoint global)
    {
        XTestFakeMotionEvent(display_, -1, global.x(), global.y(), 0);
        XFlush(display_);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display_, 1, down ? True : False, 0);
        XFlush(display_);
    }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
};

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST(DesktopScreens, MaximisedAfterLoginThenWalkLookAndMenus)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(on_display::windowManagerRunning()) << "needs a window manager: run it through bash scripts/own-display";
    std::vector<std::string> messages;
    const int code = on_display::runAsNewUser("walker", messages, [&](CMainFrame& frame) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

        // 1. The login leaves the frame maximised by the window manager,
        // the tool bar and the views across its width.
        ASSERT_TRUE(waitUntil([&] { return frame.isMaximized() && frame.width() > screen.width() * 9 / 10; },
                              10000))
            << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y();
        EXPECT_GT(frame.height(), screen.height() * 8 / 10);
        ASSERT_NE(frame.toolBar(), nullptr);
        EXPECT_GE(frame.toolBar()->width(), frame.width() - 8);
        CChildFrame* child3D = frame.childFrame(CMainFrame::View3DChild);
        EXPECT_GE(child3D->width(), frame.width() - 8);
        EXPECT_GT(child3D->height(), frame.height() * 7 / 10);
        // The library panel at the left, in front of the view: what the
        // login shows a user.
        QWidget* library = frame.libraryPanel();
        ASSERT_NE(library, nullptr) << "no library panel after the login";
        EXPECT_TRUE(library->isVisible());
        const QRect shelf(library->mapToGlobal(QPoint(0, 0)), library->size());
        EXPECT_TRUE(screen.contains(shelf)) << shelf.x() << "," << shelf.y() << " " << shelf.width() << "x"
                                            << shelf.height();
        EXPECT_LT(shelf.left(), screen.width() / 4);
        QWidget* atShelf = QApplication::widgetAt(shelf.center());
        EXPECT_TRUE(atShelf && (atShelf == library || library->isAncestorOf(atShelf)))
            << "the library panel is covered";
        shoot("desktop_1_maximised");
        // Restored, the frame has a size to work in, not the bare minimum.
        frame.showNormal();
        waitUntil([&] { return !frame.isMaximized(); }, 5000);
        QTest::qWait(300);
        EXPECT_GE(frame.width(), 800) << frame.width() << "x" << frame.height();
        EXPECT_GE(frame.height(), 600) << frame.width() << "x" << frame.height();
        EXPECT_GE(frame.toolBar()->width(), frame.width() - 8);
        shoot("desktop_2_restored");
        frame.showMaximized();
        ASSERT_TRUE(waitUntil([&] { return frame.isMaximized() && frame.width() > screen.width() * 9 / 10; },
                              5000));

        // 2. A DXF drawing imported right after the login, from the 3D
        // view: centred in the plan view, which shows it.
        ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
        frame.setOpenFileChooser([](const QString&, std::string& path) {
            path = NESTIVA_TEST_DATA "/plan2d/two_rooms.dxf";
            return true;
        });
        ASSERT_TRUE(frame.OnCommand(ID_IMPORT_DXF));
        ASSERT_EQ(frame.activeChild(), CMainFrame::PlanChild);
        QWidget* planView = frame.childFrame(CMainFrame::PlanChild)->view();
        planView->repaint();
        const QImage drawn = planView->grab().toImage();
        QRect lines;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) > 40)
                    lines |= QRect(x, y, 1, 1);
        ASSERT_FALSE(lines.isEmpty()) << "nothing drawn";
        EXPECT_NEAR(lines.center().x(), planView->width() / 2, planView->width() / 20)
            << "drawn over " << lines.x() << "," << lines.y() << " " << lines.width() << "x" << lines.height();
        EXPECT_NEAR(lines.center().y(), planView->height() / 2, planView->height() / 20)
            << "drawn over " << lines.x() << "," << lines.y() << " " << lines.width() << "x" << lines.height();
        shoot("desktop_3_dxf_centred");

        // 3. A house of two rooms, the roam view.
        ISceneMag* scenes = ISceneMag::getInstance();
        ASSERT_NE(scenes, nullptr);
        I3DScene& scene = scenes->get3DScene();
        auto* view = dynamic_cast<CDomivoView*>(child3D->view());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] { return scene.graphicsStarted(); }, 10000));
        I2DScene& plan = scenes->get2DScene();
        ASSERT_TRUE(plan.loadPlanFile(NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
        plan.endDrawing();
        frame.OnCommand(ID_BUILD);
        ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
        frame.toolBar()->OnCommand(MSG_TOOL_ROAM_VIEW);
        ASSERT_TRUE(waitUntil([&] { return scene.viewMode == I3DScene::VIEW_ROAM; }, 3000));
        const Vector3 start = scene.getCamera()->getPosition();
        const auto facing = scene.getCamera()->getOrientation();

        // 4. Through the X server: a click in the view, W held 1.5 s and
        // released, then the left button held and moved (the look), then
        // released. The input runs on a thread of its own, since the walk
        // loop holds this thread while it runs.
        XUser user;
        ASSERT_TRUE(user.ok());
        // Left of the middle, where no side panel floats over the view.
        const QPoint middle = view->mapToGlobal(QPoint(view->width() / 3, view->height() * 2 / 3));
        ASSERT_EQ(QApplication::widgetAt(middle), view);
        std::atomic<bool> inputDone{false};
        std::atomic<bool> loopSeen{false};
        std::thread input([&] {
            user.pointerTo(middle);
            pause(100);
            user.button(true);
            pause(60);
            user.button(false);
            pause(400);
            user.key(XK_w, true);
            pause(1500);
            user.key(XK_w, false);
            pause(300);
            user.button(true);
            for (int i = 1; i <= 200; ++i) {
                user.pointerTo(middle + QPoint(i, i / 4));
                pause(2);
            }
            user.button(false);
            pause(200);
            inputDone = true;
        });
        // A walk loop that never ends is reported, then ended by the close.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { loopSeen = loopSeen || scene.walkLoopRunning; });
        watch.start(10);
        bool stuck = false;
        QTimer::singleShot(30000, view, [&] {
            if (frame.walkLoopRunning()) {
                stuck = true;
                frame.close();
            }
        });
        waitUntil([&] { return inputDone.load(); }, 40000);
        input.join();
        const bool ended = waitUntil([&] { return !frame.walkLoopRunning(); }, 10000);
        watch.stop();
        ASSERT_FALSE(stuck) << "the walk loop never ended";
        ASSERT_TRUE(ended) << "the walk loop still runs after the input";
        EXPECT_TRUE(loopSeen) << "W started the walk loop";
        EXPECT_FALSE(scene.walking);
        EXPECT_GT((scene.getCamera()->getPosition() - start).length(), 40) << "walked";
        EXPECT_GT(std::abs(facing.dot(scene.getCamera()->getOrientation()) - 1), 1e-4) << "looked round";
        EXPECT_FALSE(scene.mouseLookActive);

        // 5. The view still paints and the menus still open.
        const unsigned long frames = CDomivoView::framesDrawn();
        view->update();
        EXPECT_TRUE(waitUntil([&] { return CDomivoView::framesDrawn() > frames; }, 5000)) << "no paint";
        shoot("desktop_4_walked_and_looked");
        // 6. A dialog over the view, closed: the view shows its picture
        // again where the dialog was (no black patch), while a second
        // dialog is still open, as the library's add dialogs do.
        auto blackIn = [&](const QRect& area) {
            const QImage screenNow = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            int black = 0;
            for (int y = area.top(); y <= area.bottom(); y += 4)
                for (int x = area.left(); x <= area.right(); x += 4)
                    if ((screenNow.pixel(x, y) & 0xffffff) == 0)
                        ++black;
            return black;
        };
        const QRect covered(view->mapToGlobal(QPoint(view->width() / 6, view->height() / 4)), QSize(400, 300));
        const int blackBefore = blackIn(covered);
        int blackWhileOpen = -1;
        QDialog outer(&frame);
        outer.setGeometry(QRect(covered.topLeft() + QPoint(300, 200), QSize(200, 100)));
        QTimer::singleShot(300, &outer, [&] {
            QDialog inner(&outer);
            inner.setGeometry(covered);
            QTimer::singleShot(600, &inner, [&] { inner.accept(); });
            inner.exec();
            QTest::qWait(1000); // the uncovered view repaints while the outer dialog stays
            blackWhileOpen = blackIn(covered.adjusted(0, 0, -220, -120));
            shoot("desktop_6_dialog_closed");
            outer.accept();
        });
        outer.exec();
        EXPECT_LE(blackWhileOpen, blackBefore + 5) << "black where the closed dialog was";

        // 7. The picture printed and captured is the view's own, not the
        // screen: a magenta window over the view is not in it.
        QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        QPalette magenta = cover.palette();
        magenta.setColor(QPalette::Window, QColor(255, 0, 255));
        cover.setPalette(magenta);
        cover.setGeometry(QRect(view->mapToGlobal(QPoint(40, 40)), QSize(300, 200)));
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        QTest::qWait(200);
        std::string picturePath = std::string(NESTIVA_BINARY_DIR) + "/screenshots/desktop_view_picture.png";
        ASSERT_TRUE(frame.saveActiveViewImage(picturePath));
        cover.close();
        QImage picture(QString::fromStdString(picturePath));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), view->size());
        int magentaPixels = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if ((picture.pixel(x, y) & 0xffffff) == 0xff00ff)
                    ++magentaPixels;
        EXPECT_EQ(magentaPixels, 0) << "the window over the view is in its picture";

        QMenuBar* bar = frame.menuBar();
        // The talk windows away first: the public chat, hidden at the
        // screen's top-left edge, slides out over 文件 when the pointer
        // comes near.
        on_display::hideTalkWindows(frame);
        QAction* file = bar->actions().value(0);
        ASSERT_NE(file, nullptr);
        user.pointerTo(bar->mapToGlobal(bar->actionGeometry(file).center()));
        pause(50);
        user.button(true);
        user.button(false);
        EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
            << "the 文件 menu does not open";
        shoot("desktop_7_menu");
        user.key(XK_Escape, true);
        user.key(XK_Escape, false);
        waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000);

        // 8. Full screen from the tool bar's 显示 button, and back with a
        // second press: over the 3D view the tool bar, hidden at the top
        // edge, comes out when the pointer reaches that edge and takes the
        // click there (else full screen would be a trap).
        ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
        auto clickShowButton = [&] {
            QWidget* show = frame.toolBar()->button(ToolBarModel::kShowButton);
            user.pointerTo(show->mapToGlobal(show->rect().center()));
            pause(100);
            user.button(true);
            pause(60);
            user.button(false);
        };
        clickShowButton();
        ASSERT_TRUE(waitUntil([&] { return frame.mode() == CMainFrame::Mode::FullScreen && frame.isFullScreen(); },
                              5000))
            << "the first press of 显示 did not switch to full screen";
        const QRect whole = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(waitUntil([&] { return child3D->height() >= whole.height() - 8; }, 5000))
            << "the 3D view does not fill the screen: " << child3D->height();
        // Away from the edge the tool bar hides; at the edge it comes out.
        user.pointerTo(middle);
        ASSERT_TRUE(waitUntil([&] { return frame.toolBar()->hidden(); }, 3000)) << "the tool bar never hid";
        shoot("desktop_8_full_screen");
        user.pointerTo(QPoint(whole.width() / 2, whole.top()));
        ASSERT_TRUE(waitUntil([&] { return !frame.toolBar()->hidden(); }, 3000)) << "the tool bar never came out";
        QTest::qWait(300);
        shoot("desktop_9_full_screen_tool_bar");
        clickShowButton();
        EXPECT_TRUE(waitUntil([&] { return frame.mode() == CMainFrame::Mode::Normal && !frame.isFullScreen(); },
                              5000))
            << "the tool bar over the full-screen 3D view does not take the click";
        EXPECT_TRUE(waitUntil([&] { return frame.menuBar()->isVisible() && frame.isMaximized(); }, 5000));
    });
    EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
}
