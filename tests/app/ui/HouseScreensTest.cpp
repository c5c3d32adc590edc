// The house in the running program as a new user would meet it, on an X
// display against the loopback server, with synthetic mouse input: two rooms
// with a door and a window drawn in the plan view, "生成房间" on the tool bar,
// a floor and a wall picture dropped onto the house, the floor adjusted in
// "房屋贴图调整" from the house's context menu, a panel cut around the window
// in the wall-cut mode, interior walls off and on, Save As into the library,
// New Scene, the scene opened again with the same house and plan, and the
// close answered Yes saving it again. Screenshots go to the folder printed
// as "screenshots: <folder>" (house_*.png).
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/C2DHomeView.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "folders/folderMag.h"
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CRoom.h"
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

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using on_display::shoot;

namespace {

constexpr int ID_SAVE_AS = 32783, ID_NEW_SCENE = 32899, ID_INTERIOR_ON = 32869, ID_INTERIOR_OFF = 32870;
constexpr float kUnitsPerMetre = 62.5f;
const char* const kFloorPicture = "nestiva_floor_oak.jpg";
const char* const kWallPicture = "nestiva_wall_stripes.jpg";

// Where a point of the scene lands in the view, in pixels.
QPoint toView(I3DScene& scene, const HOUSE3D::Vec3& p)
{
    Ogre::Camera* camera = scene.getCamera() ? scene.getCamera()->getEngineCamera() : nullptr;
    if (!camera)
        return {-1, -1};
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * Ogre::Vector3(p.x, p.y, p.z));
    return {int((clip.x + 1) / 2 * float(scene.getWorld()->getWidth())),
            int((1 - clip.y) / 2 * float(scene.getWorld()->getHeight()))};
}

// The plan as a sorted list of its walls and openings, positions to a tenth
// of a unit: equal for the same plan whatever the ids.
std::vector<std::string> planSummary(const PlanModel& plan)
{
    std::vector<std::string> lines;
    char line[200];
    for (const auto& [id, wall] : plan.walls()) {
        PlanCorner a = plan.firstCorner(id), b = plan.secondCorner(id);
        if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y))
            std::swap(a, b);
        std::snprintf(line, sizeof line, "wall %.1f,%.1f %.1f,%.1f t%.1f h%.1f", a.x, a.y, b.x, b.y, wall.thickness,
                      wall.height);
        lines.push_back(line);
        for (const PlanWindow& w : wall.windows) {
            std::snprintf(line, sizeof line, "window %.1f,%.1f w%.1f h%.1f s%.1f", w.x, w.y, w.width, w.height, w.sill);
            lines.push_back(line);
        }
        for (const PlanDoor& d : wall.doors) {
            std::snprintf(line, sizeof line, "door %.1f,%.1f w%.1f h%.1f", d.x, d.y, d.width, d.height);
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& kind)
{
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(kind, 0) == 0; });
}

// The camera above and outside the house, looking at its centre.
void overview(I3DScene& scene)
{
    yake::math::Vector3 lo, hi;
    if (!scene.getEntitiesBounds(lo, hi))
        return;
    const yake::math::Vector3 centre = (lo + hi) * 0.5f;
    const float size = std::max((hi - lo).length(), 1.0f);
    scene.getCamera()->setPosition(centre + yake::math::Vector3(0.3f, 1.0f, 0.9f) * size);
    scene.getCamera()->lookAt(centre);
    scene.updateView(scene.getCamera());
    scene.renderFrame();
}

// The camera inside the room, 7 m in front of the face and level with `at`.
void facing(I3DScene& scene, const HOUSE3D::Vec3& at)
{
    scene.getCamera()->setPosition({at.x, 150, at.z + 700});
    scene.getCamera()->lookAt({at.x, 150, at.z});
    scene.updateView(scene.getCamera());
    scene.renderFrame();
}

// The main menu's item of the command, chosen as a person would (a grayed
// item does nothing).
void chooseMenuItem(CMainFrame& frame, int command)
{
    for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
        if (action->data().toInt() != command)
            continue;
        EXPECT_TRUE(action->isEnabled()) << "menu item " << command << " is grayed";
        action->trigger();
        QTest::qWait(50);
        return;
    }
    ADD_FAILURE() << "no menu item " << command;
}

// The 3D view paints (rendering the scene) before a screenshot.
void repaint3D(QWidget* view)
{
    view->update();
    QTest::qWait(300);
}

// The floor whose room holds the plan point, by the floor's outline box.
const HOUSE3D::CMesh* floorAt(const HOUSE3D::CHouse& house, float x, float y)
{
    for (const auto& [id, room] : house.getRooms()) {
        const HOUSE3D::CGroundMesh& floor = room->getFloor();
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const HOUSE3D::Vec3& p : floor.getVertices()) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        if (x > minX && x < maxX && y > minZ && y < maxZ)
            return &floor;
    }
    return nullptr;
}

} // namespace

TEST(HouseScreens, DrawBuildTextureCutSaveNewReopenClose)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    std::printf("screenshots: %s\n", qPrintable(on_display::shotFolder()));

    std::vector<std::string> messages;
    win::setMessageBoxFunction([&](const std::string& text, const std::string&, int buttons) {
        messages.push_back(text);
        if (buttons != win::MB_YESNO)
            return win::IDOK;
        return text == "退出系统前是否保存场景？" ? win::IDYES : win::IDNO;
    });
    int step = 0;
    bool textureDialogShown = false;
    setDialogRunner([&](QDialog& dialog) {
        if (auto* save = dynamic_cast<SaveSceneFileDlg*>(&dialog)) {
            save->show();
            save->findChild<QLineEdit*>("1005")->setText("两室一厅");
            save->findChild<QLineEdit*>("1006")->setText("我的样板间");
            save->findChild<QLineEdit*>("1007")->setText(
                QString::fromStdString(CDomivoApp::startFolder() + "/texture/nestiva_desk_wood.jpg"));
            save->readEdits();
            shoot("house_6_save_dialog");
            return int(QDialog::Accepted);
        }
        if (auto* texture = dynamic_cast<CModifyTextureDlg*>(&dialog)) {
            // Typed as a person would: the horizontal length, then the angle.
            textureDialogShown = true;
            texture->show();
            QTest::qWait(200);
            for (const auto& [id, text] : {std::pair<int, const char*>{1005, "1.2"}, {1007, "30"}}) {
                QLineEdit* edit = texture->edit(id);
                QTest::mouseClick(edit, Qt::LeftButton);
                edit->selectAll();
                QTest::keyClicks(edit, text);
            }
            shoot("house_3_texture_dialog");
            QTest::mouseClick(texture->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            return texture->result();
        }
        return on_display::answerAccountDialog(dialog, ++step, "lin");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        std::string scenePath, planPath;
        std::filesystem::file_time_type sceneWritten, planWritten;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            I2DScene& plan2D = scenes->get2DScene();
            const PlanModel& plan = plan2D.document().plan();
            // The 3D view has started its graphics and has its size.
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            // Points are projected with the render window's size and clicked
            // in the view's: the two agree once the maximised frame's size
            // has reached the render window, at the latest at the next frame.
            QWidget* view3DNow = frame.childFrame(CMainFrame::View3DChild)->view();
            repaint3D(view3DNow);
            ASSERT_TRUE(on_display::waitUntil(
                [&] {
                    return scene.getWorld()->getWidth() > 600 &&
                           scene.getWorld()->getWidth() == view3DNow->width() &&
                           scene.getWorld()->getHeight() == view3DNow->height();
                },
                10000))
                << "render window " << scene.getWorld()->getWidth() << "x" << scene.getWorld()->getHeight() << ", view "
                << view3DNow->width() << "x" << view3DNow->height();

            // 1. The plan, drawn: a rectangle of four walls, a wall across it
            // (two rooms), a door in that wall and a window in the top wall.
            QTest::mouseClick(frame.toolBar()->button(1), Qt::LeftButton); // 绘制房型
            ASSERT_EQ(frame.activeChild(), CMainFrame::PlanChild);
            auto* planView = dynamic_cast<C2DHomeView*>(frame.childFrame(CMainFrame::PlanChild)->view());
            ASSERT_NE(planView, nullptr);
            QTest::qWait(200);
            ASSERT_TRUE(plan2D.drawing());
            on_display::ViewUser drawer{planView};
            const int emptyX = planView->width() - 60, emptyY = planView->height() - 60;
            for (QPoint p : {QPoint(150, 150), QPoint(550, 150), QPoint(550, 450), QPoint(150, 450),
                             QPoint(150, 150)})
                drawer.click(p.x(), p.y());
            drawer.rightClick(150, 150);
            drawer.menu(emptyX, emptyY, "开始画墙");
            drawer.click(350, 150);
            drawer.click(350, 450);
            drawer.rightClick(350, 450);
            drawer.menu(emptyX, emptyY, "添加门");
            drawer.click(350, 300);
            drawer.menu(emptyX, emptyY, "添加窗户");
            drawer.click(250, 150);
            drawer.click(emptyX, emptyY);
            const std::vector<std::string> drawn = planSummary(plan);
            EXPECT_EQ(count(drawn, "wall"), 7u);
            EXPECT_EQ(count(drawn, "door"), 1u);
            ASSERT_EQ(count(drawn, "window"), 1u);
            shoot("house_1_plan");

            // 2. 生成房间 on the tool bar: the house in the 3D view.
            QTest::mouseClick(frame.toolBar()->button(2), Qt::LeftButton);
            ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            QWidget* view3D = frame.childFrame(CMainFrame::View3DChild)->view();
            on_display::ViewUser user{view3D};
            I3DHouseMag& house = scene.house();
            ASSERT_TRUE(house.house());
            EXPECT_EQ(house.house()->getRooms().size(), 2u);
            EXPECT_EQ(house.house()->getWalls().size(), 7u);
            overview(scene);
            repaint3D(view3D);
            EXPECT_EQ(scene.getWorld()->getWidth(), view3D->width());
            EXPECT_EQ(scene.getWorld()->getHeight(), view3D->height());
            shoot("house_2_built");

            // 3. A floor picture dropped onto the left room's floor, a wall
            // picture onto the window's face (the library panel's drop: the
            // drop state, a move over the view, the release on the part).
            auto drop = [&](const char* picture, QPoint at) {
                scenes->dropResourceName = picture;
                scenes->dropState = ISceneMag::DROP_PENDING;
                user.move(at);
                user.click(at.x(), at.y());
            };
            const HOUSE3D::Vec3 leftRoom(250, 0, 300);
            drop(kFloorPicture, toView(scene, leftRoom));
            const HOUSE3D::CMesh* floor = floorAt(*house.house(), 250, 300);
            ASSERT_TRUE(floor);
            const std::string floorName = floor->getName();
            EXPECT_EQ(floor->getTextureName(), kFloorPicture);
            EXPECT_FLOAT_EQ(floor->getTextureWidth(), kUnitsPerMetre); // 1 m wide, in its proportions

            const HOUSE3D::CWallMesh* windowFace = nullptr;
            for (const auto& [id, wall] : house.house()->getWalls())
                for (const auto& [k, f] : wall->getFaces())
                    if (!windowFace && wall->isExterior() && f->getOpeningCorners().size() > 1 &&
                        f->getNormal().z > 0.5f)
                        windowFace = f.get();
            ASSERT_TRUE(windowFace);
            const std::string faceName = windowFace->getName();
            const auto& box = windowFace->getOpeningCorners().at(0);
            const auto& opening = windowFace->getOpeningCorners().rbegin()->second;
            const HOUSE3D::Vec3 a = opening.first, b = opening.second;
            const float faceLeft = std::min(box.first.x, box.second.x), windowLeft = std::min(a.x, b.x);
            const HOUSE3D::Vec3 onFace((faceLeft + windowLeft) / 2, 40, a.z);
            facing(scene, {(a.x + b.x) / 2, 0, a.z});
            drop(kWallPicture, toView(scene, onFace));
            EXPECT_EQ(windowFace->getTextureName(), kWallPicture);
            repaint3D(view3D);
            shoot("house_3_wall_textured");

            // The floor's texture adjusted in "房屋贴图调整" from its context menu.
            overview(scene);
            user.menu(toView(scene, leftRoom).x(), toView(scene, leftRoom).y(), "墙纸地板调整");
            EXPECT_TRUE(textureDialogShown);
            EXPECT_FLOAT_EQ(floor->getTextureWidth(), 1.2f * kUnitsPerMetre);
            EXPECT_FLOAT_EQ(floor->getTextureRotation(), 30.0f);
            repaint3D(view3D);
            shoot("house_3_floor_adjusted");

            // 4. "切割墙壁" from the face's menu, then a rectangle dragged
            // around the window with the left button.
            facing(scene, {(a.x + b.x) / 2, 0, a.z});
            const QPoint face = toView(scene, onFace);
            user.menu(face.x(), face.y(), "切割墙壁");
            EXPECT_EQ(scene.viewMode, I3DScene::VIEW_WALL_CUT);
            const QPoint from = toView(scene, {std::min(a.x, b.x) - 40, std::min(a.y, b.y) - 40, a.z});
            const QPoint to = toView(scene, {std::max(a.x, b.x) + 40, std::max(a.y, b.y) + 40, a.z});
            QTest::mouseMove(view3D, from);
            QTest::mousePress(view3D, Qt::LeftButton, {}, from);
            EXPECT_EQ(house.pickedFaceName(), faceName);
            for (int i = 1; i <= 10; ++i) {
                const QPoint p = from + (to - from) * i / 10;
                QMouseEvent move(QEvent::MouseMove, p, view3D->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(view3D, &move);
                QTest::qWait(10);
            }
            repaint3D(view3D);
            shoot("house_4_rubber_band");
            QTest::mouseRelease(view3D, Qt::LeftButton, {}, to);
            EXPECT_NE(scene.viewMode, I3DScene::VIEW_WALL_CUT);
            ASSERT_EQ(windowFace->getPanels().size(), 1u);
            const std::string panelName = windowFace->getPanels().begin()->second->getName();
            repaint3D(view3D);
            shoot("house_4_panel");

            // 5. Interior walls off (the middle wall goes), then on again.
            overview(scene);
            chooseMenuItem(frame, ID_INTERIOR_OFF); // 房屋 → 房屋内墙显示 → 关
            repaint3D(view3D);
            shoot("house_5_interior_off");
            chooseMenuItem(frame, ID_INTERIOR_ON);
            repaint3D(view3D);
            shoot("house_5_interior_on");

            // 6. Save As into the library.
            messages.clear();
            chooseMenuItem(frame, ID_SAVE_AS); // 文件 → 另存为
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
            EXPECT_FALSE(scenes->newScene);
            const std::string sceneFile = scenes->sceneName;
            ASSERT_FALSE(sceneFile.empty());
            Tessel::HouseSceneInfo savedHouse;
            ASSERT_TRUE(scene.getHouse(savedHouse));
            const std::vector<std::string> savedPlan = planSummary(plan);
            EXPECT_EQ(savedPlan, drawn);
            float fw = 0, fh = 0, fr = 0, fu = 0, fv = 0, ww = 0, wh = 0, wr = 0, wu = 0, wv = 0;
            house.getPartTextureTransform(floorName, fw, fh, fr, fu, fv);
            house.getPartTextureTransform(faceName, ww, wh, wr, wu, wv);

            // 7. New Scene: the save question answered No; nothing left.
            messages.clear();
            chooseMenuItem(frame, ID_NEW_SCENE); // 文件 → 新建场景
            EXPECT_EQ(messages, (std::vector<std::string>{SceneSaveFlow::kSaveOldScene}));
            EXPECT_FALSE(scene.hasHouse());
            EXPECT_TRUE(plan.walls().empty());
            repaint3D(view3D);
            shoot("house_7_new_scene");

            // 8. Opened again: the same house records, plan, panel, textures
            // and texture transforms.
            ASSERT_TRUE(scenes->openScene(sceneFile));
            Tessel::HouseSceneInfo reopened;
            ASSERT_TRUE(scene.getHouse(reopened));
            EXPECT_TRUE(reopened == savedHouse);
            EXPECT_EQ(planSummary(plan), savedPlan);
            ASSERT_TRUE(house.house());
            std::size_t panels = 0;
            for (const auto& [id, wall] : house.house()->getWalls())
                for (const auto& [k, f] : wall->getFaces())
                    panels += f->getPanels().size();
            EXPECT_EQ(panels, 1u);
            EXPECT_TRUE(house.table().find(panelName));
            ASSERT_TRUE(house.table().find(floorName) && house.table().find(faceName));
            EXPECT_EQ(house.table().find(floorName)->mesh->getTextureName(), kFloorPicture);
            EXPECT_EQ(house.table().find(faceName)->mesh->getTextureName(), kWallPicture);
            const std::vector<float> before = {fw, fh, fr, fu, fv, ww, wh, wr, wu, wv};
            house.getPartTextureTransform(floorName, fw, fh, fr, fu, fv);
            house.getPartTextureTransform(faceName, ww, wh, wr, wu, wv);
            EXPECT_EQ((std::vector<float>{fw, fh, fr, fu, fv, ww, wh, wr, wu, wv}), before);
            frame.activateChild(CMainFrame::View3DChild);
            overview(scene);
            repaint3D(view3D);
            shoot("house_8_reopened");
            facing(scene, {(a.x + b.x) / 2, 0, a.z});
            repaint3D(view3D);
            shoot("house_8_reopened_panel");

            // 9. Closed with Yes: scene and plan are saved again where they came from.
            scenePath = folderMag::Instance().getFolder("scene") + sceneFile;
            planPath = folderMag::Instance().getFolder("2dfile") + scenes->planName;
            ASSERT_TRUE(std::filesystem::is_regular_file(scenePath)) << scenePath;
            ASSERT_TRUE(std::filesystem::is_regular_file(planPath)) << planPath;
            sceneWritten = std::filesystem::last_write_time(scenePath);
            planWritten = std::filesystem::last_write_time(planPath);
            QTest::qWait(1100);
            walked = true;
            frame.close();
        }, 180000);
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
        ASSERT_TRUE(walked);
        EXPECT_GT(std::filesystem::last_write_time(scenePath), sceneWritten);
        EXPECT_GT(std::filesystem::last_write_time(planPath), planWritten);
        app.ExitInstance();
    }
    setDialogRunner({});
    win::setMessageBoxFunction({});
}
