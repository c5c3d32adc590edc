// The house in the running program as a new user would meet it, on an X
// display against the loopback server: a two-room plan with a door and a
// window, "生成房间", textures on a floor and a wall, one adjusted through the
// texture dialog, a panel cut around the window, interior walls off and on,
// Save As into the library, New Scene, the scene opened again with the same
// house, and the close answered Yes saving it again. Screenshots go to
// <build>/screenshots/house_*.png.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "house3d/ui/CModifyTextureDlg.h"
#include "plan2d/PlanModel.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSaveFlow.h"
#include "scene3d/ui/SaveSceneFileDlg.h"

#include <OgreCamera.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

using on_display::shoot;

namespace {

constexpr int ID_BUILD = 32772, ID_SAVE_AS = 32783, ID_NEW_SCENE = 32899, ID_INTERIOR_ON = 32869,
              ID_INTERIOR_OFF = 32870;

// Where a point of the scene lands in the view, in pixels.
bool toView(I3DScene& scene, const HOUSE3D::Vec3& p, float& x, float& y)
{
    Ogre::Camera* camera = scene.getCamera() ? scene.getCamera()->getEngineCamera() : nullptr;
    if (!camera)
        return false;
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * Ogre::Vector3(p.x, p.y, p.z));
    x = (clip.x + 1) / 2 * float(scene.getWorld()->getWidth());
    y = (1 - clip.y) / 2 * float(scene.getWorld()->getHeight());
    return true;
}

std::size_t openings(const PlanModel& plan)
{
    std::size_t n = 0;
    for (const auto& [id, wall] : plan.walls())
        n += wall.doors.size() + wall.windows.size();
    return n;
}

// The camera above and outside the house, looking at its centre.
void overview(I3DScene& scene)
{
    yake::math::Vector3 lo, hi;
    if (!scene.getEntitiesBounds(lo, hi))
        return;
    const yake::math::Vector3 centre = (lo + hi) * 0.5f;
    const float size = std::max((hi - lo).length(), 1.0f);
    scene.getCamera()->setPosition(centre + yake::math::Vector3(0.6f, 1.0f, 0.9f) * size);
    scene.getCamera()->lookAt(centre);
    scene.updateView(scene.getCamera());
    scene.renderFrame();
}

// The 3D view paints (rendering the scene) before a screenshot.
void repaint3D(CMainFrame& frame)
{
    if (CChildFrame* child = frame.childFrame(CMainFrame::View3DChild))
        if (QWidget* view = child->view())
            view->update();
    QTest::qWait(300);
}

} // namespace

TEST(HouseScreens, BuildTextureCutSaveNewReopenClose)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    int closeAnswer = win::IDYES;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int buttons) {
        messages.push_back(text);
        if (buttons != win::MB_YESNO)
            return win::IDOK;
        if (text == "退出系统前是否保存场景？")
            return static_cast<win::MessageBoxAnswer>(closeAnswer);
        return win::IDNO;
    });
    int step = 0;
    std::string sceneFile;
    setDialogRunner([&](QDialog& dialog) {
        if (auto* save = dynamic_cast<SaveSceneFileDlg*>(&dialog)) {
            save->findChild<QLineEdit*>("1005")->setText("两室一厅");
            save->findChild<QLineEdit*>("1006")->setText("我的样板间");
            save->findChild<QLineEdit*>("1007")->setText(
                QString::fromStdString(CDomivoApp::startFolder() + "/texture/nestiva_desk_wood.jpg"));
            save->readEdits();
            shoot("house_6_save_dialog");
            return int(QDialog::Accepted);
        }
        return on_display::answerAccountDialog(dialog, ++step, "lin");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        Tessel::HouseSceneInfo savedHouse;
        std::size_t savedWalls = 0, savedOpenings = 0;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            // The frame is laid out and the 3D view's window has its size.
            on_display::waitUntil([&] { return scene.getWorld()->getWidth() > 600; }, 5000);

            // 1. The plan: two rooms, a door between them and a window.
            I2DScene& plan = scenes->get2DScene();
            ASSERT_TRUE(plan.loadPlanFile(NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
            plan.endDrawing();

            // 2. 生成房间: the house in the 3D view.
            frame.OnCommand(ID_BUILD);
            ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            I3DHouseMag& house = scene.house();
            ASSERT_TRUE(house.house());
            EXPECT_EQ(house.house()->getRooms().size(), 2u);
            EXPECT_EQ(house.table().parts().size(), 46u);
            overview(scene);
            repaint3D(frame);
            shoot("house_2_built");

            // 3. Textures on a floor and a wall; the floor adjusted in the dialog.
            const std::string floor = house.house()->getRooms().at(0)->getFloor().getName();
            const HOUSE3D::CWallMesh* windowFace = nullptr;
            for (const auto& [id, wall] : house.house()->getWalls())
                for (const auto& [k, f] : wall->getFaces())
                    if (!windowFace && wall->isExterior() && f->getOpeningCorners().size() > 1 &&
                        f->getNormal().z > 0.5f)
                        windowFace = f.get();
            ASSERT_TRUE(windowFace);
            house.setPartTexture(floor, "nestiva_desk_wood.jpg");
            house.setPartTexture(windowFace->getName(), "nestiva_bookshelf_covers.jpg");
            CModifyTextureDlg dialog;
            float w = 0, h = 0, r = 0, u = 0, v = 0;
            yake::graphics::ISceneNode* floorNode = nullptr;
            std::vector<yake::graphics::ISceneNode*> houseNodes;
            scene.collectHouseNodes(houseNodes);
            for (auto* node : houseNodes)
                if (node->getName() == floor)
                    floorNode = node;
            ASSERT_TRUE(floorNode);
            ASSERT_TRUE(scene.getPartTextureTransform(floorNode, w, h, r, u, v));
            dialog.values.presetFromPart(w * 62.5f, h * 62.5f, r);
            dialog.updateEdits();
            dialog.values.active = HOUSE3D::TextureAdjustValues::Horizontal;
            dialog.edit(1005)->setText("1.2");
            dialog.edit(1007)->setText("30");
            ASSERT_TRUE(dialog.OnOK());
            float nw = 0, nh = 0, nr = 0, nu = 0, nv = 0;
            dialog.values.applyToPart(u * 62.5f, v * 62.5f, nw, nh, nr, nu, nv);
            scene.setPartTextureTransform(floorNode, nw / 62.5f, nh / 62.5f, nr, nu / 62.5f, nv / 62.5f);
            scene.renderFrame();
            repaint3D(frame);
            shoot("house_3_textured");

            // 4. A panel cut around the window, dragged in the view.
            const auto& opening = windowFace->getOpeningCorners().rbegin()->second;
            const HOUSE3D::Vec3 a = opening.first, b = opening.second;
            const HOUSE3D::Vec3 lo(std::min(a.x, b.x) - 40, std::min(a.y, b.y) - 40, a.z);
            const HOUSE3D::Vec3 hi(std::max(a.x, b.x) + 40, std::max(a.y, b.y) + 40, a.z);
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            scene.getCamera()->setPosition({(a.x + b.x) / 2, 150, a.z + 700});
            scene.getCamera()->lookAt({(a.x + b.x) / 2, 150, a.z});
            scene.updateView(scene.getCamera());
            scene.renderFrame();
            ASSERT_TRUE(toView(scene, lo, x1, y1) && toView(scene, hi, x2, y2));
            scene.beginWallCut(x1, y1);
            EXPECT_EQ(house.pickedFaceName(), windowFace->getName());
            scene.dragWallCut((x1 + x2) / 2, (y1 + y2) / 2);
            scene.dragWallCut(x2, y2);
            repaint3D(frame);
            shoot("house_4_rubber_band");
            scene.finishWallCut();
            EXPECT_EQ(windowFace->getPanels().size(), 1u);
            scene.renderFrame();
            repaint3D(frame);
            shoot("house_4_panel");

            // 5. Interior walls off, then on again.
            overview(scene);
            frame.OnCommand(ID_INTERIOR_OFF);
            repaint3D(frame);
            shoot("house_5_interior_off");
            frame.OnCommand(ID_INTERIOR_ON);
            QTest::qWait(200);

            // 6. Save As into the library.
            messages.clear();
            frame.OnCommand(ID_SAVE_AS);
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
            EXPECT_FALSE(scenes->newScene);
            sceneFile = scenes->sceneName;
            ASSERT_FALSE(sceneFile.empty());
            ASSERT_TRUE(scene.getHouse(savedHouse));
            savedWalls = plan.document().plan().walls().size();
            savedOpenings = openings(plan.document().plan());

            // 7. New Scene: the save question answered No; nothing left.
            messages.clear();
            frame.OnCommand(ID_NEW_SCENE);
            EXPECT_EQ(messages, (std::vector<std::string>{SceneSaveFlow::kSaveOldScene}));
            EXPECT_FALSE(scene.hasHouse());
            EXPECT_TRUE(plan.document().plan().walls().empty());
            repaint3D(frame);
            shoot("house_7_new_scene");

            // 8. Opened again: the same house, plan, panel and textures.
            ASSERT_TRUE(scenes->openScene(sceneFile));
            Tessel::HouseSceneInfo reopened;
            ASSERT_TRUE(scene.getHouse(reopened));
            EXPECT_TRUE(reopened == savedHouse);
            EXPECT_EQ(plan.document().plan().walls().size(), savedWalls);
            EXPECT_EQ(openings(plan.document().plan()), savedOpenings);
            std::size_t panels = 0;
            for (const auto& [id, wall] : house.house()->getWalls())
                for (const auto& [k, f] : wall->getFaces())
                    panels += f->getPanels().size();
            EXPECT_EQ(panels, 1u);
            EXPECT_EQ(house.table().find(floor)->mesh->getTextureName(), "nestiva_desk_wood.jpg");
            EXPECT_FLOAT_EQ(house.table().find(floor)->mesh->getTextureRotation(), 30.0f);
            frame.activateChild(CMainFrame::View3DChild);
            overview(scene);
            repaint3D(frame);
            shoot("house_8_reopened");

            // 9. Closed with Yes: the scene is saved again where it came from.
            const std::string scenePath = CDomivoApp::startFolder() + "/scene/" + sceneFile;
            const auto before = std::filesystem::last_write_time(scenePath);
            QTest::qWait(1100);
            closeAnswer = win::IDYES;
            frame.close();
            EXPECT_GT(std::filesystem::last_write_time(scenePath), before);
        });
        EXPECT_EQ(code, 0);
    }
    setDialogRunner({});
    win::setMessageBoxFunction({});
}
