// The 3D interaction in the running program as a new user would meet it, on
// an X display against the loopback server, with synthetic Qt mouse and key
// events on the 3D view: a room built from a plan, two models dragged in from
// the library, one selected and dragged along the floor, into a wall and onto
// the other model (contacts and markers), raised (blob shadow) and turned;
// move mode from the model menu ended by a right click; the wheel, G, Ctrl and
// right drags; a double-click pivot; the top and roam views; W held a second;
// the roam look; a wall cut from the house menu. Screenshots go to
// <build>/screenshots/interaction_*.png.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "bus/MessageIds.h"
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "input/HeldKeys.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/shadow/SceneNodeShadow.h"

#include <OgreCamera.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <iostream>
#include <set>

using on_display::shoot;
using yake::math::Vector3;

namespace {

constexpr int ID_BUILD = 32772;

// Where a point of the scene lands in the view, in pixels.
QPoint toView(I3DScene& scene, const Vector3& p)
{
    Ogre::Camera* camera = scene.getCamera()->getEngineCamera();
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * Ogre::Vector3(p.x, p.y, p.z));
    return QPoint(int(std::lround((clip.x + 1) / 2 * float(scene.getWorld()->getWidth()))),
                  int(std::lround((1 - clip.y) / 2 * float(scene.getWorld()->getHeight()))));
}

class Pointer
{
public:
    explicit Pointer(QWidget* view) : view_(view) {}
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, b, b, p, m);
        held_ = b;
    }
    void move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { send(QEvent::MouseMove, Qt::NoButton, held_, p, m); }
    // Moves in steps of at most 20 pixels, as a hand does.
    void moveTo(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const int steps = std::max(1, int(std::ceil(QLineF(from, to).length() / 20)));
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps, m);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        held_ = Qt::NoButton;
        send(QEvent::MouseButtonRelease, b, Qt::NoButton, p, m);
    }
    // A button pressed outside the view (over the library panel) and still held.
    void holdFromOutside(Qt::MouseButton b) { held_ = b; }
    void doubleClick(QPoint p)
    {
        press(p);
        release(p);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, p, Qt::NoModifier);
        release(p);
    }
    void wheel(QPoint p, int delta)
    {
        QWheelEvent e(QPointF(p), view_->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_, &e);
    }
    void key(Qt::Key k, bool down, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (down)
            QTest::keyPress(view_, k, m);
        else
            QTest::keyRelease(view_, k, m);
    }

private:
    void send(QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, QPoint p, Qt::KeyboardModifiers m)
    {
        QMouseEvent e(type, QPointF(p), view_->mapToGlobal(QPointF(p)), b, held, m);
        QApplication::sendEvent(view_, &e);
    }
    QWidget* view_;
    Qt::MouseButtons held_ = Qt::NoButton;
};

// The library panel's hand-over: the button went down over the panel; the
// first move over the view drops the resource, the next ones carry it, the
// release places it.
void dropFromLibrary(ISceneMag& scenes, Pointer& pointer, const std::string& name, QPoint at)
{
    scenes.dropResourceName = name;
    scenes.dropState = ISceneMag::DROP_PENDING;
    pointer.holdFromOutside(Qt::LeftButton);
    pointer.move(at + QPoint(0, -10));
}

Vector3 positionOf(I3DScene& scene, int id)
{
    Vector3 p;
    scene.getModelPosition(id, p);
    return p;
}

int visibleMarkers(I3DScene& scene)
{
    int n = 0;
    for (auto* m : scene.collisionMarkers())
        n += m->isVisible() ? 1 : 0;
    return n;
}

// Every visible marker stands at a point of the last contacts.
bool markersAtContactPoints(I3DScene& scene)
{
    for (auto* m : scene.collisionMarkers()) {
        if (!m->isVisible())
            continue;
        bool found = false;
        for (const CollisionContact& c : scene.lastContacts())
            for (const Vector3& p : c.points)
                found = found || (p - m->getPosition()).length() < 0.01f;
        if (!found)
            return false;
    }
    return true;
}

std::set<std::string> contactNames(I3DScene& scene)
{
    std::set<std::string> names;
    for (const CollisionContact& c : scene.lastContacts()) {
        names.insert(c.entityNameA);
        names.insert(c.entityNameB);
    }
    return names;
}

// The centre of a model's box in the scene (its turn left aside).
Vector3 centreOf(I3DScene& scene, int id)
{
    return positionOf(scene, id) + scene.getModelEntity(id)->getBoundingBoxCentre();
}

// With the model grabbed, the cursor carries it until its position is
// `target` (x and z; the grab offset shrinks nearer the camera, so the
// cursor is corrected from where the model went).
void carryTo(I3DScene& scene, Pointer& pointer, int id, QPoint& cursor, const Vector3& target,
             Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Vector3 aim = target - scene.horizontalGrabOffset();
    for (int round = 0; round < 4; ++round) {
        const QPoint to = toView(scene, aim);
        pointer.moveTo(cursor, to, m);
        cursor = to;
        const Vector3 error = positionOf(scene, id) - target;
        if (std::abs(error.x) < 0.5f && std::abs(error.z) < 0.5f)
            return;
        aim = aim - Vector3(error.x, 0, error.z);
    }
}

void repaint3D(QWidget* view)
{
    view->update();
    QTest::qWait(250);
}

} // namespace

TEST(InteractionScreens, SelectDragRaiseTurnViewsWalkAndCut)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    on_display::recordMessages(messages);
    int step = 0;
    setDialogRunner([&](QDialog& dialog) { return on_display::answerAccountDialog(dialog, ++step, "mover"); });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            // A failed assertion leaves the walk early: the frame closes all the same.
            struct Closer {
                CMainFrame& f;
                ~Closer() { QTimer::singleShot(0, &f, [&f = f] { f.close(); }); }
            } closer{frame};
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            auto* view = dynamic_cast<CDomivoView*>(frame.childFrame(CMainFrame::View3DChild)->view());
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            on_display::waitUntil([&] { return scene.getWorld()->getWidth() > 600; }, 5000);
            SceneNodeShadow* shadow = SceneNodeShadow::getInstance();
            ASSERT_NE(shadow, nullptr);
            CMuneDlg* bar = frame.toolBar();
            ASSERT_NE(bar, nullptr);
            Pointer pointer(view);
            yake::graphics::ICamera* camera = scene.getCamera();

            // 1. A room: the plan of two rooms with a door, "生成房间".
            I2DScene& plan = scenes->get2DScene();
            ASSERT_TRUE(plan.loadPlanFile(NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
            plan.endDrawing();
            frame.OnCommand(ID_BUILD);
            ASSERT_EQ(frame.activeChild(), CMainFrame::View3DChild);
            I3DHouseMag& house = scene.house();
            ASSERT_TRUE(house.house());
            // The left room: its floor's extent, and the face of the wall
            // between the rooms that looks into it.
            Vector3 lo(1e9f, 0, 1e9f), hi(-1e9f, 0, -1e9f);
            const HOUSE3D::CHouse& h = *house.house();
            for (const auto& [id, room] : h.getRooms()) {
                Vector3 rlo(1e9f, 0, 1e9f), rhi(-1e9f, 0, -1e9f);
                for (const HOUSE3D::Vec3& v : room->getFloor().getVertices()) {
                    rlo = Vector3(std::min(rlo.x, v.x), 0, std::min(rlo.z, v.z));
                    rhi = Vector3(std::max(rhi.x, v.x), 0, std::max(rhi.z, v.z));
                }
                if (rlo.x < lo.x) {
                    lo = rlo;
                    hi = rhi;
                }
            }
            const HOUSE3D::CWallMesh* partition = nullptr;
            for (const auto& [id, wall] : h.getWalls())
                for (const auto& [k, f] : wall->getFaces())
                    if (!wall->isExterior() && f->getNormal().x < -0.9f)
                        partition = f.get();
            ASSERT_NE(partition, nullptr);
            const float wallX = partition->getFirstPoint().x;
            const Vector3 centre = (lo + hi) * 0.5f;
            std::cout << "left room " << lo.x << ".." << hi.x << " x " << lo.z << ".." << hi.z << ", partition at x "
                      << wallX << std::endl;
            // Inside the room, in the corner away from the partition, looking across it.
            auto roomView = [&] {
                camera->setPosition(Vector3(lo.x + 10, 168, hi.z - 10));
                camera->lookAt(Vector3(centre.x + 40, 0, centre.z - 30));
                scene.updateView(camera);
                scene.renderFrame();
            };
            roomView();
            repaint3D(view);
            shoot("interaction_1_room");

            // 2. Two models from the library: a chair and a coffee table.
            dropFromLibrary(*scenes, pointer, "nestiva_diningchair.mesh",
                            toView(scene, Vector3(centre.x - 60, 0, centre.z - 40)));
            const int chair = scene.placedModelId;
            ASSERT_GE(chair, 0);
            pointer.moveTo(toView(scene, Vector3(centre.x - 60, 0, centre.z - 40)) + QPoint(0, -10),
                           toView(scene, Vector3(centre.x - 60, 0, centre.z - 40)));
            pointer.release(toView(scene, Vector3(centre.x - 60, 0, centre.z - 40)));
            dropFromLibrary(*scenes, pointer, "nestiva_coffeetable.mesh", toView(scene, Vector3(centre.x + 10, 0, centre.z + 40)));
            const int table = scene.placedModelId;
            ASSERT_GE(table, 0);
            ASSERT_NE(table, chair);
            pointer.moveTo(toView(scene, Vector3(centre.x + 10, 0, centre.z + 40)) + QPoint(0, -10),
                           toView(scene, Vector3(centre.x + 10, 0, centre.z + 40)));
            pointer.release(toView(scene, Vector3(centre.x + 10, 0, centre.z + 40)));
            EXPECT_EQ(scene.placingMarker, -1);
            const Vector3 tableSize = scene.getModelEntity(table)->getBoundingBoxSize();
            const Vector3 chairAt = positionOf(scene, chair);
            Vector3 tableAt = positionOf(scene, table);
            EXPECT_NEAR(tableAt.x, centre.x + 10, 8);
            EXPECT_NEAR(tableAt.z, centre.z + 40, 8);
            std::cout << "chair at " << chairAt.x << " " << chairAt.y << " " << chairAt.z << ", table at " << tableAt.x
                      << " " << tableAt.y << " " << tableAt.z << " size " << tableSize.x << " " << tableSize.y << " "
                      << tableSize.z << std::endl;
            repaint3D(view);
            shoot("interaction_2_two_models");

            // 3. The table selected: highlighted while the button is down.
            QPoint at = toView(scene, centreOf(scene, table));
            pointer.press(at);
            ASSERT_EQ(scene.selectedModel, table);
            EXPECT_TRUE(scene.getModelNode(table)->isSelected());
            EXPECT_EQ(QWidget::mouseGrabber(), view);
            repaint3D(view);
            shoot("interaction_3_selected");

            // 4. H held: along the floor, the height kept.
            pointer.key(Qt::Key_H, true);
            const Vector3 along(tableAt.x + 40, tableAt.y, tableAt.z + 10);
            carryTo(scene, pointer, table, at, along);
            Vector3 p = positionOf(scene, table);
            EXPECT_NEAR(p.y, tableAt.y, 1e-3) << "the height is kept";
            EXPECT_NEAR(p.x, along.x, 1);
            EXPECT_NEAR(p.z, along.z, 1);
            EXPECT_EQ(scene.lastContactCount(), 0);
            repaint3D(view);
            shoot("interaction_4_dragged");

            // 5. Into the partition: contacts with the wall's face, markers at their points.
            const Vector3 tableCentre = scene.getModelEntity(table)->getBoundingBoxCentre();
            const Vector3 intoWall(wallX + 8 - tableCentre.x - tableSize.x / 2, tableAt.y, along.z);
            carryTo(scene, pointer, table, at, intoWall);
            std::set<std::string> names = contactNames(scene);
            EXPECT_TRUE(names.count(scene.getModelNode(table)->getName()));
            EXPECT_TRUE(names.count(partition->getName())) << "the wall is touched";
            EXPECT_GT(visibleMarkers(scene), 0);
            EXPECT_TRUE(markersAtContactPoints(scene));
            repaint3D(view);
            shoot("interaction_5_wall_contact");

            // 6. Onto the chair: contacts name both models.
            const Vector3 chairCentre = centreOf(scene, chair);
            const Vector3 chairSize = scene.getModelEntity(chair)->getBoundingBoxSize();
            const Vector3 ontoChair(chairCentre.x + (chairSize.x + tableSize.x) / 2 - 8 - tableCentre.x, tableAt.y,
                                    chairCentre.z - tableCentre.z);
            carryTo(scene, pointer, table, at, ontoChair);
            names = contactNames(scene);
            EXPECT_TRUE(names.count(scene.getModelNode(table)->getName()));
            EXPECT_TRUE(names.count(scene.getModelNode(chair)->getName())) << "the chair is touched";
            EXPECT_GT(visibleMarkers(scene), 0);
            EXPECT_TRUE(markersAtContactPoints(scene));
            repaint3D(view);
            shoot("interaction_6_model_contact");
            // Back into the room, free of both, and let go.
            carryTo(scene, pointer, table, at, Vector3(centre.x + 20, tableAt.y, centre.z + 40));
            pointer.key(Qt::Key_H, false);
            pointer.release(at);
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            EXPECT_FALSE(scene.getModelNode(table)->isSelected());
            tableAt = positionOf(scene, table);

            // 7. V held: the table rises, its blob shadow shows under it.
            at = toView(scene, centreOf(scene, table));
            pointer.press(at);
            ASSERT_EQ(scene.dragModel, table);
            pointer.key(Qt::Key_V, true);
            pointer.moveTo(at, at + QPoint(0, -200));
            p = positionOf(scene, table);
            EXPECT_GT(p.y, tableAt.y + 40) << "raised";
            std::cout << "raised to " << p.y << std::endl;
            EXPECT_NEAR(p.x, tableAt.x, 0.01);
            EXPECT_TRUE(shadow->isShown());
            repaint3D(view);
            shoot("interaction_7_raised_shadow");
            pointer.key(Qt::Key_V, false);
            pointer.release(at + QPoint(0, -200));
            EXPECT_FALSE(shadow->isShown()) << "hidden at the end of the press";

            // 8. R held: the table turns about the vertical axis.
            tableAt = positionOf(scene, table);
            at = toView(scene, centreOf(scene, table));
            yake::math::Quaternion before;
            scene.getModelOrientation(table, before);
            pointer.press(at);
            pointer.key(Qt::Key_R, true);
            pointer.moveTo(at, at + QPoint(100, 0));
            yake::math::Quaternion turned;
            scene.getModelOrientation(table, turned);
            EXPECT_GT(std::abs(before.dot(turned) - 1), 0.01) << "turned";
            EXPECT_EQ(positionOf(scene, table), tableAt);
            repaint3D(view);
            shoot("interaction_8_turned");
            pointer.key(Qt::Key_R, false);
            pointer.release(at + QPoint(100, 0));

            // 9. 移动家具 from the chair's menu: a plain drag moves it; a right click ends the mode.
            int shownMenu = -1;
            int answer = CDomivoView::ID_MOVE_MODE;
            view->setMenuShower([&](QMenu&, const QPoint&) {
                shownMenu = view->contextSubMenu();
                return answer;
            });
            at = toView(scene, centreOf(scene, chair));
            pointer.press(at, Qt::RightButton);
            pointer.release(at, Qt::RightButton);
            EXPECT_EQ(scene.contextModel, chair);
            EXPECT_EQ(shownMenu, CDomivoView::MENU_MODEL);
            ASSERT_TRUE(scene.moveMode);
            const Vector3 eye = camera->getPosition();
            pointer.press(at);
            ASSERT_EQ(scene.dragModel, chair);
            const Vector3 chairTo(chairAt.x - 30, chairAt.y, chairAt.z - 20);
            carryTo(scene, pointer, chair, at, chairTo);
            EXPECT_NEAR(positionOf(scene, chair).x, chairTo.x, 1);
            EXPECT_EQ(camera->getPosition(), eye) << "the camera stays";
            pointer.release(at);
            answer = 0;
            const QPoint empty = toView(scene, Vector3(centre.x + 60, 0, centre.z - 60));
            pointer.press(empty, Qt::RightButton);
            pointer.release(empty, Qt::RightButton);
            EXPECT_FALSE(scene.anyDragMode()) << "the right click ends the move mode";
            EXPECT_EQ(bar->model().currentButton(), -2) << "no tool-bar button current";
            repaint3D(view);
            shoot("interaction_9_move_mode");

            // 10. The wheel zooms; G orbits; Ctrl tilts; the right button pans.
            Vector3 last = camera->getPosition();
            const QPoint middle(view->width() / 2, view->height() / 2);
            pointer.wheel(middle, 120);
            EXPECT_GT((camera->getPosition() - last).length(), 1) << "wheel";
            last = camera->getPosition();
            pointer.key(Qt::Key_G, true);
            pointer.press(empty);
            pointer.moveTo(empty, empty + QPoint(60, 0));
            pointer.release(empty + QPoint(60, 0));
            pointer.key(Qt::Key_G, false);
            EXPECT_GT((camera->getPosition() - last).length(), 1) << "G drag";
            last = camera->getPosition();
            pointer.key(Qt::Key_Control, true, Qt::ControlModifier);
            pointer.press(empty, Qt::LeftButton, Qt::ControlModifier);
            pointer.moveTo(empty, empty + QPoint(0, 30), Qt::ControlModifier);
            pointer.release(empty + QPoint(0, 30), Qt::LeftButton, Qt::ControlModifier);
            pointer.key(Qt::Key_Control, false);
            EXPECT_GT((camera->getPosition() - last).length(), 0.5) << "Ctrl drag";
            last = camera->getPosition();
            pointer.press(empty, Qt::RightButton);
            pointer.moveTo(empty, empty + QPoint(40, 20));
            pointer.release(empty + QPoint(40, 20), Qt::RightButton);
            EXPECT_GT((camera->getPosition() - last).length(), 0.5) << "right drag";
            repaint3D(view);
            shoot("interaction_10_camera_moved");

            // 11. A double click on the chair makes it the pivot and brings the camera nearer.
            roomView();
            const Vector3 chairNow = positionOf(scene, chair);
            const float far = (camera->getPosition() - chairNow).length();
            pointer.doubleClick(toView(scene, centreOf(scene, chair)));
            EXPECT_TRUE(scene.pivotOnModel);
            EXPECT_EQ(scene.pivotModel, chair);
            EXPECT_LE((camera->getPosition() - chairNow).length(), far + 0.01f);
            EXPECT_GT(camera->getDirection().dotProduct((chairNow - camera->getPosition()).normalisedCopy()), 0.999f)
                << "looking at the chair";
            repaint3D(view);
            shoot("interaction_11_pivot");

            // 12. 俯视场景: from above, orthographic.
            bar->OnCommand(MSG_TOOL_TOP_VIEW);
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.viewMode == I3DScene::VIEW_TOP; }, 3000));
            EXPECT_EQ(camera->getProjectionType(), yake::graphics::ICamera::PROJECTION_ORTHOGRAPHIC);
            EXPECT_LT(camera->getDirection().y, -0.99f);
            repaint3D(view);
            shoot("interaction_12_top_view");

            // 13. 漫游场景: at eye height; W held a second walks, the loop ends on the release.
            bar->OnCommand(MSG_TOOL_ROAM_VIEW);
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.viewMode == I3DScene::VIEW_ROAM; }, 3000));
            EXPECT_EQ(camera->getProjectionType(), yake::graphics::ICamera::PROJECTION_PERSPECTIVE);
            repaint3D(view);
            shoot("interaction_13_roam_view");
            const Vector3 start = camera->getPosition();
            QElapsedTimer held;
            bool loopSeen = false;
            Vector3 atRelease;
            QTimer::singleShot(1000, view, [&] {
                loopSeen = scene.walkLoopRunning;
                pointer.key(Qt::Key_W, false);
                atRelease = camera->getPosition();
            });
            view->setFocus();
            held.start();
            pointer.key(Qt::Key_W, true); // returns when the walk loop has ended
            const qint64 walkedMs = held.elapsed();
            EXPECT_TRUE(loopSeen) << "the walk loop ran while W was held";
            EXPECT_FALSE(scene.walkLoopRunning);
            EXPECT_FALSE(scene.walking);
            EXPECT_GE(walkedMs, 1000);
            EXPECT_FLOAT_EQ((camera->getPosition() - atRelease).length(), 0) << "the loop ends at the release";
            EXPECT_FLOAT_EQ(camera->getPosition().y, start.y) << "eye height kept";
            const float walked = (camera->getPosition() - start).length();
            EXPECT_GT(walked, 60) << "about 2.17 units every 15 ms";
            std::cout << "walked " << walked << " units in " << walkedMs << " ms" << std::endl;
            repaint3D(view);
            shoot("interaction_14_walked");

            // 14. The roam look: the button down hides the cursor, moves turn the view.
            const yake::math::Quaternion facing = camera->getOrientation();
            pointer.press(middle);
            EXPECT_TRUE(scene.mouseLookActive);
            EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
            pointer.move(middle + QPoint(40, 0));
            pointer.move(middle + QPoint(80, 10));
            EXPECT_GT(std::abs(facing.dot(camera->getOrientation()) - 1), 1e-4) << "looked round";
            pointer.release(middle + QPoint(80, 10));
            EXPECT_FALSE(scene.mouseLookActive);
            EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
            repaint3D(view);
            shoot("interaction_15_looked");

            // 15. 切割墙壁 from the partition's house menu: a rectangle dragged on it becomes a panel.
            bar->OnCommand(MSG_TOOL_FREE_VIEW);
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.viewMode == I3DScene::VIEW_FREE; }, 3000));
            camera->setPosition(Vector3(lo.x + 30, 90, centre.z));
            camera->lookAt(Vector3(wallX, 90, centre.z));
            scene.updateView(camera);
            scene.renderFrame();
            answer = CDomivoView::ID_CUT_WALL;
            const float z0 = std::max(lo.z + 15, centre.z - 90), z1 = std::min(hi.z - 15, centre.z + 90);
            const Vector3 a(wallX, 145, z0 + 10), b(wallX, 30, z0 + 50);
            pointer.press(toView(scene, a), Qt::RightButton);
            pointer.release(toView(scene, a), Qt::RightButton);
            EXPECT_EQ(shownMenu, CDomivoView::MENU_HOUSE);
            ASSERT_EQ(scene.viewMode, I3DScene::VIEW_WALL_CUT);
            const std::size_t panelsBefore = partition->getPanels().size();
            pointer.press(toView(scene, a));
            pointer.moveTo(toView(scene, a), toView(scene, b));
            repaint3D(view);
            shoot("interaction_16_cut_rectangle");
            pointer.release(toView(scene, b));
            EXPECT_EQ(scene.viewMode, I3DScene::VIEW_FREE);
            EXPECT_EQ(partition->getPanels().size(), panelsBefore + 1) << "the panel is cut";
            repaint3D(view);
            shoot("interaction_17_cut");
            view->setMenuShower({});

            // 16. Wallpaper from the library onto the partition beside the door, and onto the panel.
            const Vector3 onWall(wallX, 100, z1 - 10);
            dropFromLibrary(*scenes, pointer, "nestiva_wall_stripes.jpg", toView(scene, onWall));
            EXPECT_EQ(scene.pendingDropKind, ISceneMag::KIND_PICTURE);
            pointer.release(toView(scene, onWall));
            EXPECT_EQ(scene.pendingDropKind, -1);
            EXPECT_EQ(partition->getTextureName(), "nestiva_wall_stripes.jpg");
            EXPECT_NEAR(partition->getTextureWidth(), 62.5f, 0.01f) << "1 m wide";
            ASSERT_FALSE(partition->getPanels().empty());
            const auto& panel = *partition->getPanels().rbegin()->second;
            const Vector3 onPanel(wallX, 90, z0 + 30);
            dropFromLibrary(*scenes, pointer, "nestiva_wall_checks.jpg", toView(scene, onPanel));
            pointer.release(toView(scene, onPanel));
            EXPECT_EQ(panel.getTextureName(), "nestiva_wall_checks.jpg");
            EXPECT_EQ(partition->getTextureName(), "nestiva_wall_stripes.jpg");
            repaint3D(view);
            shoot("interaction_18_wallpaper");
        }, 180000);
        EXPECT_EQ(code, 0);
    }
    setDialogRunner({});
    win::setMessageBoxFunction({});
}
