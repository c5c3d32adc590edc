// The shell as a new user meets it, on a real X display (Xvfb) against the
// loopback collaboration server: the login dialog, registration, login, the
// main frame with its tool bar, and the tool bar switching the plan, web and
// 3D views. Screenshots of each go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "bus/MessageService.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CHTView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win_gui/DialogRunner.h"
#include "collab/ILogInNetService.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QTest>

using on_display::shoot;
using on_display::waitUntil;

TEST(ShellScreens, RegisterLogInAndSwitchViews)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        messages.push_back(text);
        return win::IDOK;
    });
    int step = 0;
    bool loginShot = false, registerShot = false;
    setDialogRunner([&](QDialog& dialog) {
        ++step;
        return on_display::answerAccountDialog(dialog, step, "amy", [&](const char* which) {
            if (std::string(which) == "register")
                registerShot = !shoot("2_register").isEmpty();
            else if (step == 1)
                loginShot = !shoot("1_login").isEmpty();
        });
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);

        // The program's own event loop runs from here, as in main(): the login
        // answers arrive in it, and closing the main frame ends it.
        bool walkedThrough = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            EXPECT_TRUE(frame.isVisible());
            EXPECT_FALSE(shoot("3_main_3d").isEmpty());

            CMuneDlg* bar = frame.toolBar();
            QTest::mouseClick(bar->button(1), Qt::LeftButton); // 绘制房型
            EXPECT_EQ(frame.activeChild(), CMainFrame::PlanChild);
            EXPECT_FALSE(shoot("4_main_plan").isEmpty());

            auto* web = dynamic_cast<CHTView*>(frame.childFrame(CMainFrame::WebChild)->view());
            ASSERT_NE(web, nullptr);
            bool loaded = false;
            QObject::connect(web, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
            QTest::mouseClick(bar->button(12), Qt::LeftButton); // 产品库
            EXPECT_EQ(frame.activeChild(), CMainFrame::WebChild);
            EXPECT_TRUE(waitUntil([&] { return loaded; }, 15000));
            EXPECT_TRUE(web->url().toString().endsWith("web/index.html"));
            EXPECT_FALSE(shoot("5_main_web").isEmpty());

            QTest::mouseClick(bar->button(2), Qt::LeftButton); // 生成房间
            EXPECT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            EXPECT_EQ(bar->panelMode(), 3);
            EXPECT_FALSE(shoot("6_main_3d_again").isEmpty());
            walkedThrough = true;
            frame.close();
        });
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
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
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
