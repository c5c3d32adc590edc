// The 3D view on an X display: the graphics start at its first paint in the
// view's window, and synthetic Qt mouse and key events select a model, drag
// it over the floor while the mouse is grabbed, open the model menu with a
// right click and walk in the roam view; pictures of the steps go to the
// build folder.
#include "app/ui/CDomivoView.h"
#include "bus/MessageService.h"
#include "config/ConfigManager.h"
#include "folders/folderMag.h"
#include "input/HeldKeys.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ScenePort.h"
#include "scene3d/shadow/SceneNodeShadow.h"

#include <OgreHardwareVertexBuffer.h>
#include <OgreManualObject.h>
#include <OgreSceneManager.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using yake::math::Vector3;

namespace {

class SceneOnDisplay : public ::testing::Test
{
protected:
    SceneOnDisplay()
    {
        folderMag::Instance().Init(std::filesystem::current_path().string(), "folderMag.dat");
        shadow.attach(scenes.get3DScene());
    }
    ~SceneOnDisplay() override { shadow.detach(); }

    I3DScene& scene() { return scenes.get3DScene(); }
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p)
    {
        QMouseEvent event(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    void shot(const std::string& name)
    {
        scene().renderFrame();
        scene().getWorld()->writeContentsToFile(std::string(NESTIVA_BINARY_DIR) + "/scene_on_display_" + name + ".png");
    }

    ConfigManager config{"Main.cfg"};
    MessageService bus;
    ScenePort port;
    ISceneMag scenes;
    SceneNodeShadow shadow;
    std::unique_ptr<CDomivoView> view = std::make_unique<CDomivoView>(nullptr);
};

TEST_F(SceneOnDisplay, SelectDragMenuAndWalkWithQtEvents)
{
    view->resize(1000, 659);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->repaint();
    QApplication::processEvents();
    ASSERT_TRUE(scene().graphicsStarted());

    // Another window's GL context (the web view has its own) is current while
    // the models come and are first picked: their collision shapes still read
    // the meshes from the engine.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext other;
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&surface));
    const int sofa = scene().createModelFromResource("nestiva_sofa3.mesh");
    const int table = scene().createModelFromResource("nestiva_coffeetable.mesh");
    ASSERT_GE(sofa, 0);
    ASSERT_GE(table, 0);
    scene().setModelPosition(sofa, Vector3(-150, 1, 0));
    scene().setModelPosition(table, Vector3(150, 1, 0));
    yake::graphics::ICamera* camera = scene().getCamera();
    camera->setPosition(Vector3(150, 400, 500));
    camera->lookAt(Vector3(150, 20, 0));
    scene().updateView(camera);
    shot("1_models");

    // Press on the table in the middle of the view: selected, mouse grabbed.
    const QPoint centre(500, 329);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centre);
    EXPECT_EQ(scene().selectedModel, table);
    EXPECT_EQ(QWidget::mouseGrabber(), view.get());
    EXPECT_TRUE(scene().getModelNode(table)->isSelected());
    other.doneCurrent();
    shot("2_selected");

    // H held: the table follows the cursor over the floor, its height kept.
    HeldKeys::instance().press('H');
    QTest::keyPress(view.get(), Qt::Key_H);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(400, 329));
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(300, 329));
    HeldKeys::instance().release('H');
    QTest::keyRelease(view.get(), Qt::Key_H);
    Vector3 p;
    scene().getModelPosition(table, p);
    EXPECT_LT(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 1);
    // V held, the other context current again: raised, the blob shadow's
    // quad is written into the engine's own buffers.
    ASSERT_TRUE(other.makeCurrent(&surface));
    HeldKeys::instance().press('V');
    QTest::keyPress(view.get(), Qt::Key_V);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(300, 200));
    HeldKeys::instance().release('V');
    QTest::keyRelease(view.get(), Qt::Key_V);
    other.doneCurrent();
    scene().getModelPosition(table, p);
    EXPECT_GT(p.y, 20);
    ASSERT_TRUE(shadow.isShown());
    float quadHeight = -1;
    scene().getWorld()->runInEngineContext([&] {
        Ogre::ManualObject* quad = scene().getWorld()->getEngineSceneManager()->getManualObject("SceneNodeShadowObj");
        const Ogre::VertexData* data = quad->getSections().at(0)->getRenderOperation()->vertexData;
        const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
        std::vector<float> floats(buffer->getSizeInBytes() / sizeof(float));
        buffer->readData(0, buffer->getSizeInBytes(), floats.data());
        quadHeight = floats.at(position->getOffset() / sizeof(float) + 1);
    });
    EXPECT_FLOAT_EQ(quadHeight, 0.1f) << "the quad lies on the floor where the engine draws it";
    shot("3_dragged");
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(300, 329));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(scene().selectedModel, -1);

    // A right click on the sofa: the model menu, the sofa highlighted.
    int shown = -1;
    view->setMenuShower([&](QMenu&, const QPoint&) {
        shown = view->contextSubMenu();
        return CDomivoView::ID_MOVE_MODE;
    });
    camera->lookAt(Vector3(-150, 20, 0));
    scene().updateView(camera);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, centre);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, centre);
    EXPECT_EQ(scene().contextModel, sofa);
    EXPECT_EQ(shown, CDomivoView::MENU_MODEL);
    EXPECT_TRUE(scene().moveMode); // the chosen command ran
    shot("4_menu");

    // Roam: W held walks at eye height; the look ends when the view loses focus.
    scene().setRoamView();
    const float eyeHeight = camera->getPosition().y;
    const Vector3 before = camera->getPosition();
    scene().walkLoopRunning = true;
    scene().walkStepActive = true;
    scene().moveCamera(0, -30);
    scene().walkStepActive = false;
    scene().walkLoopRunning = false;
    EXPECT_FLOAT_EQ(camera->getPosition().y, eyeHeight);
    EXPECT_NE(camera->getPosition(), before);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centre);
    EXPECT_TRUE(scene().mouseLookActive);
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
    scene().endHeldInput();
    EXPECT_FALSE(scene().mouseLookActive);
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    shot("5_roam");

    // With a frame interval (while a bake runs) a paint soon after a frame
    // draws none, and one frame follows once the interval is up; without one
    // every paint draws. Only the view's paints count: input from the shared
    // display renders frames of its own.
    CDomivoView::setFrameInterval(2000);
    unsigned long drawn = CDomivoView::framesDrawn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->repaint();
            return CDomivoView::framesDrawn() > drawn;
        },
        10000))
        << "no frame within the interval";
    drawn = CDomivoView::framesDrawn();
    view->repaint();
    view->repaint();
    EXPECT_EQ(CDomivoView::framesDrawn(), drawn) << "a paint right after a frame drew one";
    EXPECT_TRUE(QTest::qWaitFor([&] { return CDomivoView::framesDrawn() > drawn; }, 10000))
        << "the paint in the interval never drawn";
    EXPECT_EQ(CDomivoView::framesDrawn(), drawn + 1) << "the paints in the interval were drawn once";
    CDomivoView::setFrameInterval(0);
    drawn = CDomivoView::framesDrawn();
    view->repaint();
    view->repaint();
    EXPECT_EQ(CDomivoView::framesDrawn(), drawn + 2);
    view.reset(); // the graphics go with the view's window
}

} // namespace
