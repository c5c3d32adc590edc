// The 3D view in the running program as a new user would meet it, on an X
// display against the loopback server: after login the view shows the
// background of lightSet.cfg (the world announced once on 1003, the view's
// window once on 1004); the sample scene dropped as the library panel drops
// it shows the loading box, then its models in the active 3D view; dropped
// again and answered Yes it replaces the open one; the frame resized, the
// render window and the camera follow. Screenshots go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CShowLoadingInfo.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <filesystem>

using on_display::shoot;

namespace {

QImage viewShot(QWidget* view)
{
    QTest::qWait(200);
    const QPoint at = view->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), view->width(), view->height()).toImage();
}

// Share of the picture's pixels that differ from the background of lightSet.cfg.
double coveredShare(const QImage& image)
{
    const QColor back(199, 204, 214); // 0.78 0.80 0.84
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - back.red()) > 3 || std::abs(c.green() - back.green()) > 3 ||
                 std::abs(c.blue() - back.blue()) > 3;
        }
    return image.isNull() ? -1 : double(n) / (double(image.width()) * image.height());
}

// What the library panel does for a drop: name and state; the next mouse
// move over a view carries it out.
void dropFromLibrary(ISceneMag& scenes, QWidget* view, const std::string& name)
{
    scenes.dropResourceName = name;
    scenes.dropState = ISceneMag::DROP_PENDING;
    const QPoint p(view->width() / 2, view->height() / 2);
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

} // namespace

TEST(SceneViewScreens, BackgroundThenDroppedSceneThenReplacedAndResized)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int buttons) {
        messages.push_back(text);
        if (buttons != win::MB_YESNO)
            return win::IDOK;
        return text == ISceneMag::kReplaceSceneQuestion ? win::IDYES : win::IDNO;
    });
    int step = 0;
    setDialogRunner([&](QDialog& dialog) { return on_display::answerAccountDialog(dialog, ++step, "cai"); });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    // The sample scene in the user's library, as a package would bring it.
    for (const char* folder : {"mesh", "res", "texture", "lightmap", "pic", "plan", "scene", "resourcexml", "library"})
        std::filesystem::copy(std::string(NESTIVA_TEST_DATA "/scene3d/") + folder,
                              CDomivoApp::startFolder() + "/" + folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        int worldsAnnounced = 0, windowsAnnounced = 0;
        MessageService* bus = MessageService::getInstance();
        ASSERT_NE(bus, nullptr);
        bus->registerHandler(MSG_COLLECTION_READY, MessageService::ownerOf(&worldsAnnounced),
                             [&](MessagePtr) { return ++worldsAnnounced, 1; });
        bus->registerHandler(MSG_WAKE_WINDOW, MessageService::ownerOf(&windowsAnnounced),
                             [&](MessagePtr) { return ++windowsAnnounced, 1; });
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            on_display::hideTalkWindows(frame); // the views are measured where they float
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            auto* view = dynamic_cast<CDomivoView*>(frame.childFrame(CMainFrame::View3DChild)->view());
            ASSERT_NE(view, nullptr);

            // 1. Logged in: the 3D side started at the view's first paint.
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            view->update();
            QTest::qWait(300);
            EXPECT_EQ(worldsAnnounced, 1);
            EXPECT_EQ(windowsAnnounced, 1);
            EXPECT_EQ(bus->wakeWindow(), view);
            const QImage empty = viewShot(view);
            shoot("scene_1_background");
            EXPECT_LT(coveredShare(empty), 0.01);

            // 2. The sample scene dropped: the loading box while it loads.
            bool boxSeen = false;
            scene.setLoadingStartHook([&] {
                frame.showLoadingBox();
                QTest::qWait(200);
                boxSeen = frame.findChild<QDialog*>("CShowLoadingInfo") != nullptr;
                shoot("scene_2_loading");
            });
            dropFromLibrary(*scenes, view, "sample_room.xml");
            EXPECT_TRUE(boxSeen);
            EXPECT_EQ(frame.findChild<QDialog*>("CShowLoadingInfo"), nullptr);
            EXPECT_TRUE(scenes->sceneOpen);
            EXPECT_EQ(scenes->sceneName, "sample_room.xml");
            EXPECT_EQ(scene.registeredEntities().size(), 3u);
            EXPECT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            view->update();
            const QImage models = viewShot(view);
            shoot("scene_3_models");
            EXPECT_GT(coveredShare(models), 0.02);

            // 3. Dropped again: the question, Yes; the save question, No.
            scene.setLoadingStartHook([&] { frame.showLoadingBox(); });
            messages.clear();
            dropFromLibrary(*scenes, view, "sample_room.xml");
            EXPECT_EQ(messages, (std::vector<std::string>{ISceneMag::kReplaceSceneQuestion, "是否保存场景？"}));
            EXPECT_EQ(scene.registeredEntities().size(), 3u);
            EXPECT_EQ(scene.getModelNode(3)->getName(), "table.mesh11"); // numbering started again, ids went on
            view->update();
            const QImage again = viewShot(view);
            shoot("scene_4_dropped_again");
            EXPECT_NEAR(coveredShare(again), coveredShare(models), 0.01);

            // 4. Resized: the render window and the camera's ratio follow.
            frame.showNormal();
            frame.resize(900, 640);
            QTest::qWait(500);
            view->update();
            QTest::qWait(300);
            EXPECT_EQ(scene.getWorld()->getWidth(), view->width());
            EXPECT_EQ(scene.getWorld()->getHeight(), view->height());
            EXPECT_NEAR(scene.getCamera()->getAspectRatio(), double(view->width()) / view->height(), 0.01);
            const QImage resized = viewShot(view);
            shoot("scene_5_resized");
            EXPECT_GT(coveredShare(resized), 0.02);

            walked = true;
            messages.clear();
            frame.close();
        }, 120000);
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
