// Twenty drags of one thumbnail of the library panel onto the floor of a
// built house, in the whole program on an X display against the loopback
// server, with real pointer events (XTest): twenty models are placed, with a
// save after every fifth, and the list stays where the user left it (the
// press point stays on the same entry). Screenshot:
// <build>/screenshots/library_8_twenty_tables.png.
#include <gtest/gtest.h>

#include "tests/app/ui/ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ProgramParts.h"
#include "house3d/CHouse.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/CButtonST.h"
#include "platform/win_gui/CChooseObject.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ui/CStorageDlg.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ui/SaveSceneFileDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iostream>

#include "PointerThroughX.h"

using on_display::shoot;
using on_display::waitUntil;

TEST(LibraryScreens, TwentyDragsOntoTheFloorPlaceTwentyModelsAcrossSaves)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    std::vector<std::string> messages;
    on_display::recordMessages(messages);
    int step = 0, saveDialogs = 0;
    setDialogRunner([&](QDialog& dialog) {
        if (auto* save = dynamic_cast<SaveSceneFileDlg*>(&dialog)) {
            ++saveDialogs;
            save->findChild<QLineEdit*>("1005")->setText("两室一厅");
            save->findChild<QLineEdit*>("1006")->setText("二十张餐桌");
            save->readEdits();
            return int(QDialog::Accepted);
        }
        return on_display::answerAccountDialog(dialog, ++step, "zhao");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installProgramParts(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        int placed = 0;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            struct Closer {
                CMainFrame& f;
                ~Closer() { QTimer::singleShot(0, &f, [&f = f] { f.close(); }); }
            } closer{frame};
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            QWidget* view = frame.childFrame(CMainFrame::View3DChild)->view();
            auto* panel = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
            ASSERT_NE(panel, nullptr);
            // The chat windows float over the view where the drops land.
            on_display::hideTalkWindows(frame);
            ASSERT_TRUE(waitUntil([&] { return panel->filled() && panel->list()->count() == 25; }, 5000));
            ASSERT_TRUE(waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            ASSERT_TRUE(waitUntil([&] { return scene.getWorld()->getWidth() == view->width(); }, 10000));

            std::cout << "walk: graphics started" << std::endl;
            // The sample flat built, seen from straight above its middle.
            ASSERT_TRUE(scenes->openPlanFile("nestiva_flat.2dhouse"));
            frame.OnCommand(32772); // 生成房间
            ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            ASSERT_NE(scene.house().house(), nullptr);
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (const auto& [id, room] : scene.house().house()->getRooms())
                for (const HOUSE3D::Vec3& v : room->getFloor().getVertices()) {
                    lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
                    lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
                }
            const yake::math::Vector3 middle((lo[0] + hi[0]) / 2, 0, (lo[1] + hi[1]) / 2);
            yake::graphics::ICamera* camera = scene.getCamera();
            camera->setPosition(middle + yake::math::Vector3(0, 2000, 1));
            camera->lookAt(middle);
            scene.updateView(camera);
            view->update();
            QTest::qWait(200);

            std::cout << "walk: house built" << std::endl;
            // 全部商品 three pages down: the dining table is the lowest row,
            // its thumbnail's top showing. The user presses there every time.
            QScrollBar* bar = panel->list()->verticalScrollBar();
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(panel->button(CStorageDlg::IDC_NEXT), Qt::LeftButton);
            ASSERT_EQ(bar->value(), 3 * CStorageDlg::kPageStep);
            const auto tables = panel->list()->findItems("餐桌", Qt::MatchExactly);
            ASSERT_EQ(tables.size(), 1);
            const QRect row = panel->list()->visualItemRect(tables[0]);
            ASSERT_LT(row.top() + 20, panel->list()->viewport()->height());
            const QPoint press = panel->list()->viewport()->mapToGlobal(QPoint(row.center().x(), row.top() + 20));
            const QPoint centre = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
            const std::size_t before = scene.registeredEntities().size();
            for (int i = 0; i < 20; ++i) {
                const QPoint floor = centre + QPoint((i % 5 - 2) * 70, (i / 5 - 2) * 60);
                scene.placedModelId = -1;
                // A brisk drag: every move over the view draws a frame.
                pointerTo(press);
                button(true);
                pointerTo(press + QPoint(8, 0));
                pointerTo(floor - QPoint(30, 0));
                pointerTo(floor);
                button(false);
                std::cout << "walk: drag " << i + 1 << std::endl;
                EXPECT_TRUE(waitUntil([&] { return scene.placedModelId >= 0; }, 3000)) << "drag " << i + 1;
                EXPECT_EQ(scene.placedResourceName, "nestiva_diningtable.mesh") << "drag " << i + 1;
                placed = int(scene.registeredEntities().size() - before);
                EXPECT_EQ(placed, i + 1) << "drag " << i + 1;
                if (i % 5 == 4) {
                    frame.OnCommand(32883); // 保存
                    EXPECT_EQ(saveDialogs, 1);
                    EXPECT_FALSE(scenes->newScene) << "save after drag " << i + 1;
                }
                // The list where the user left it: the press point still on the table.
                QListWidgetItem* under = panel->list()->itemAt(panel->list()->viewport()->mapFromGlobal(press));
                EXPECT_EQ(under ? under->text().toStdString() : std::string(), "餐桌") << "drag " << i + 1;
            }
            EXPECT_FALSE(shoot("library_8_twenty_tables").isEmpty());
        }, 200000); // a loaded machine draws the view's frames slowly
        EXPECT_EQ(code, 0);
        EXPECT_EQ(placed, 20);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
    // No save failed on the way.
    for (const std::string& text : messages)
        EXPECT_EQ(text.find("失败"), std::string::npos) << text;
}
