// The 3D view's interaction over the recording graphics world: the routing
// of input to events, the camera and view modes, picking and dragging with
// the collision manager, markers, and the model operations.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneNetPort.h"
#include "collab/SceneMessages.h"
#include "scene3d/SceneCollisionNode.h"
#include "scene3d/physics/Icollisionshapeobject.h"

#include "input/VirtualKeys.h"
#include "platform/corelane/ISceneNode.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/scene3d/physics/PhysicsTestSupport.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using physics_test::MeshLibrary;
using physics_test::givenBoxMesh;
using recording::RecordingCamera;
using recording::RecordingWorld;
using yake::math::Vector3;

namespace {

// The cursor and capture calls, recorded.
class FakeCursor : public ICursorPort
{
public:
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    Point cursorPos() const override { return screen; }
    void setCursorPos(const Point& p) override
    {
        screen = p;
        ++cursorSets;
    }
    void showCursor(bool show) override { shown = show; }

    bool captured = false;
    bool shown = true;
    Point screen{500, 400};
    int cursorSets = 0;
};

IInputMsg message(int kind, int x, int y, std::initializer_list<int> buttons = {}, std::initializer_list<int> keys = {})
{
    IInputMsg m;
    m.view = IInputMsg::VIEW_3D;
    m.kind = kind;
    m.x = x;
    m.y = y;
    for (int b : buttons)
        m.buttons[m.buttonCount++] = b;
    std::vector<int> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    for (int k : sorted)
        m.keys[m.keyCount++] = k;
    return m;
}

IInputMsg press(int button, int x, int y, std::initializer_list<int> keys = {})
{
    IInputMsg m = message(IInputMsg::BUTTON_DOWN, x, y, {button}, keys);
    m.button = button;
    return m;
}

IInputMsg releaseMsg(int button, int x, int y, int travel = 0)
{
    IInputMsg m = message(IInputMsg::BUTTON_UP, x, y);
    m.button = button;
    m.travel = travel;
    return m;
}

IInputMsg moveMsg(int x, int y, std::initializer_list<int> buttons, std::initializer_list<int> keys = {})
{
    return message(IInputMsg::MOUSE_MOVE, x, y, buttons, keys);
}

IInputMsg keyMsg(int key)
{
    return message(IInputMsg::KEY_DOWN, 0, 0, {}, {key});
}

class SceneInteraction : public ::testing::Test
{
protected:
    SceneInteraction()
    {
        world->addMesh("box.mesh", Vector3(0, 0, 0), Vector3(100, 100, 100));
        world->addMesh("CollisionFlag.mesh", Vector3(0, 0, 0), Vector3(4, 4, 4));
        meshes.meshes["box.mesh"] = givenBoxMesh(100, 100, 100);
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        scene().physics().getConverter().setReader(meshes.reader());
        EXPECT_TRUE(mag.init3D(nullptr));
        scene().setCursorPort(&cursor);
        camera().position = Vector3(0, 500, 800);
    }

    I3DScene& scene() { return mag.get3DScene(); }
    RecordingCamera& camera() { return *world->cameras.at(0); }
    void aimAt(const Vector3& target)
    {
        camera().ray.origin = camera().position;
        camera().ray.direction = (target - camera().position).normalisedCopy();
    }
    int addBox(const Vector3& at)
    {
        const int id = scene().createModelFromResource("box.mesh");
        scene().setModelPosition(id, at);
        return id;
    }
    Vector3 position(int id)
    {
        Vector3 p;
        scene().getModelPosition(id, p);
        return p;
    }
    int dispatch(IInputMsg m) { return scene().dispatcher().dispatch(m); }

    std::shared_ptr<RecordingWorld> world = std::make_shared<RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    MeshLibrary meshes;
    ISceneMag mag;
    FakeCursor cursor;
};

// Replaces every handler with a recorder of the events that reach it.
struct EventLog
{
    explicit EventLog(I3DScene& scene)
    {
        for (int event = 1; event <= 21; ++event)
            for (int mode : {0, 1, 2, 4})
                scene.events().add(event, mode, [this, event](IInputMsg&) { fired.push_back(event); });
    }
    std::vector<int> fired;
};

} // namespace

TEST_F(SceneInteraction, InputReachesTheEventsOfTheFilterTable)
{
    const int g = 'G', r = 'R';
    const struct {
        const char* what;
        IInputMsg input;
        std::vector<int> events;
    } rows[] = {
        {"left drag", moveMsg(10, 10, {0}), {5, 21}},
        {"Ctrl drag: tilt, not the plain drag", moveMsg(10, 10, {0}, {vk::CONTROL}), {15, 21}},
        {"R drag", moveMsg(10, 10, {0}, {r}), {4, 21}},
        {"G drag", moveMsg(10, 10, {0}, {g}), {9, 21}},
        {"left press", press(0, 10, 10), {1}},
        {"left release", releaseMsg(0, 10, 10), {3}},
        {"right press with a key held", press(2, 10, 10, {g}), {}},
        {"right drag with a key held", moveMsg(12, 10, {2}, {g}), {12}},
        {"right press", press(2, 10, 10), {11}},
        {"right click within 3 pixels", releaseMsg(2, 10, 10, 3), {10}},
        {"right release after 4 pixels", releaseMsg(2, 10, 10, 4), {}},
        {"W", keyMsg('W'), {17}},
        {"up arrow", keyMsg(vk::UP), {17}},
        {"down arrow", keyMsg(vk::DOWN), {18}},
        {"A", keyMsg('A'), {19}},
        {"right arrow", keyMsg(vk::RIGHT), {20}},
    };
    for (const auto& row : rows) {
        EventLog log(scene());
        dispatch(row.input);
        EXPECT_EQ(log.fired, row.events) << row.what;
    }
    // The right-press poster takes the capture; every right release gives it back.
    EventLog log(scene());
    dispatch(press(2, 1, 1));
    EXPECT_TRUE(cursor.captured);
    dispatch(releaseMsg(2, 1, 1, 10));
    EXPECT_FALSE(cursor.captured);
}

TEST_F(SceneInteraction, EventsWithoutHandlerStillRenderButNotBetweenWalkSteps)
{
    const int before = world->renders;
    dispatch(keyMsg('W')); // free view: no handler for 17
    EXPECT_EQ(world->renders, before + 1);
    EXPECT_FALSE(scene().walking);

    int walks = 0;
    scene().setRoamWalkHook([&] { ++walks; });
    scene().viewMode = I3DScene::VIEW_ROAM;
    dispatch(keyMsg('W'));
    dispatch(keyMsg(vk::UP)); // already walking: the loop is not started twice
    EXPECT_EQ(walks, 1);
    scene().walkLoopRunning = true;
    const int during = world->renders;
    dispatch(moveMsg(3, 3, {0}));
    EXPECT_EQ(world->renders, during);
    scene().walkStepActive = true;
    scene().moveCamera(0, -10);
    EXPECT_EQ(world->renders, during + 1);
}

TEST_F(SceneInteraction, ZoomStopsShortOfThePivotAndWithinTheBounds)
{
    addBox({0, 50, 0}); // bounds -50..50, 0..100
    scene().pivotPoint = Vector3(0, 50, 0);
    camera().position = Vector3(0, 50, 200);
    scene().zoom(-120); // 240 towards: would pass the pivot at 0
    EXPECT_EQ(camera().position, Vector3(0, 50, 200));
    scene().zoom(-70);
    EXPECT_EQ(camera().position, Vector3(0, 50, 60));
    camera().position = Vector3(0, 50, 1990);
    scene().zoom(30); // to 2050: exactly 2000 outside the bounds
    EXPECT_EQ(camera().position, Vector3(0, 50, 2050));
    scene().zoom(1);
    EXPECT_EQ(camera().position, Vector3(0, 50, 2050));
    // A wheel notch of 120 moves 240 units towards the view.
    IInputMsg wheel = message(IInputMsg::WHEEL, 0, 0);
    wheel.wheelDelta = 120;
    dispatch(wheel);
    EXPECT_EQ(camera().position, Vector3(0, 50, 1810));
}

TEST_F(SceneInteraction, TopViewFieldOfViewAndReflection)
{
    const int id = addBox({0, 50, 0});
    // Before a house set the floor reflection up, its strength stays at 0.5
    // whatever the view saves and restores.
    scene().setReflectionFactor(0.4f);
    scene().setTopView();
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_TOP);
    EXPECT_EQ(camera().projection, yake::graphics::ICamera::PROJECTION_ORTHOGRAPHIC);
    EXPECT_EQ(camera().position, Vector3(0, 300, 0));
    EXPECT_FLOAT_EQ(scene().topFov, 160);
    EXPECT_FLOAT_EQ(scene().getReflectionFactor(), 0.5f);
    IInputMsg wheel = message(IInputMsg::WHEEL, 0, 0);
    wheel.wheelDelta = 3;
    dispatch(wheel);
    EXPECT_FLOAT_EQ(scene().topFov, 160);
    wheel.wheelDelta = 120;
    dispatch(wheel);
    EXPECT_FLOAT_EQ(scene().topFov, 157.75f);
    EXPECT_NEAR(camera().fovy, 157.75f * 3.1415926f / 180, 1e-5);
    // The orthographic window follows, so the wheel zooms the top view.
    EXPECT_NEAR(camera().orthoHeight, 200 * std::tan(157.75f * 3.1415926f / 360), 1e-2);
    // Pressed again: the factor saved on entering survives.
    scene().setTopView();
    aimAt(position(id));
    dispatch(message(IInputMsg::DOUBLE_CLICK, 500, 300));
    EXPECT_FLOAT_EQ(scene().topFov, 40);
    scene().setFreeView();
    EXPECT_FLOAT_EQ(scene().getReflectionFactor(), 0.5f);
    EXPECT_EQ(camera().projection, yake::graphics::ICamera::PROJECTION_PERSPECTIVE);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_FREE);
}

TEST_F(SceneInteraction, TiltOverEightyDegreesIsUndone)
{
    addBox({0, 50, 0});
    scene().pivotPoint = Vector3(0, 0, 0);
    camera().position = Vector3(0, 10, 850);
    scene().lastMouse = {0, 0};
    dispatch(moveMsg(0, 100, {0}, {vk::CONTROL})); // 100 up: about 7 degrees
    EXPECT_EQ(camera().position, Vector3(0, 110, 850));
    camera().position = Vector3(0, 800, 100);
    dispatch(moveMsg(0, 200, {0}, {vk::CONTROL}));
    EXPECT_EQ(camera().position, Vector3(0, 800, 100));
}

TEST_F(SceneInteraction, RoamLookHidesTheCursorAndEndsWithFocus)
{
    addBox({0, 50, 0});
    scene().setRoamView();
    EXPECT_EQ(camera().position, Vector3(-50, 103.125f, -50));
    dispatch(press(0, 100, 100));
    EXPECT_TRUE(scene().mouseLookActive);
    EXPECT_FALSE(cursor.shown);
    const int sets = cursor.cursorSets;
    dispatch(moveMsg(102, 101, {0})); // 1-2 px: no turn, cursor put back
    EXPECT_EQ(cursor.cursorSets, sets + 1);
    EXPECT_EQ(camera().yawed, 0);
    dispatch(moveMsg(130, 100, {0}));
    EXPECT_FLOAT_EQ(camera().yawed, -10.0f / 500 * 90);
    // The view loses focus before the release: cursor shown, capture gone.
    scene().endHeldInput();
    EXPECT_TRUE(cursor.shown);
    EXPECT_FALSE(cursor.captured);
    EXPECT_FALSE(scene().mouseLookActive);
    dispatch(press(0, 100, 100)); // the next press looks again
    EXPECT_TRUE(scene().mouseLookActive);
    dispatch(releaseMsg(0, 100, 100));
    EXPECT_FALSE(scene().mouseLookActive);
    EXPECT_TRUE(cursor.shown);
}

TEST_F(SceneInteraction, PressSelectsAndHDragMovesOverTheFloor)
{
    const int id = addBox({0, 50, 0});
    // Empty press: nothing selected, nothing highlighted.
    aimAt({2000, 50, 0});
    dispatch(press(0, 10, 10));
    EXPECT_EQ(scene().selectedModel, -1);
    dispatch(releaseMsg(0, 10, 10));

    aimAt({0, 50, 0});
    dispatch(press(0, 500, 300));
    EXPECT_EQ(scene().selectedModel, id);
    EXPECT_EQ(scene().dragModel, id);
    EXPECT_TRUE(scene().getModelNode(id)->isSelected());
    EXPECT_TRUE(cursor.captured);
    aimAt({200, 50, 100});
    dispatch(moveMsg(600, 300, {0}, {'H'}));
    const Vector3 p = position(id);
    EXPECT_EQ(p.y, 50); // height kept
    EXPECT_GT(p.x, 150);
    // A cursor above the horizon leaves the model where it is.
    camera().ray.direction = Vector3(1, 0.2f, 0).normalisedCopy();
    dispatch(moveMsg(650, 100, {0}, {'H'}));
    EXPECT_EQ(position(id), p);
    dispatch(releaseMsg(0, 650, 100));
    EXPECT_EQ(scene().selectedModel, -1);
    EXPECT_FALSE(scene().getModelNode(id)->isSelected());
}

TEST_F(SceneInteraction, ContactsShowMarkersAtTheirPointsUntilEitherModelIsGone)
{
    // The moved box or the one it touches deleted (here or by another
    // designer): the markers of their contact go with it.
    for (const bool removeMoved : {true, false}) {
        SCOPED_TRACE(removeMoved ? "the moved box deleted" : "the touched box deleted");
        scene().removeModels();
        const int a = addBox({0, 50, 0});
        const int b = addBox({300, 50, 0});
        aimAt({0, 50, 0});
        dispatch(press(0, 500, 300));
        ASSERT_EQ(scene().dragModel, a);
        aimAt({260, 50, 0}); // overlaps b
        dispatch(moveMsg(600, 300, {0}, {'H'}));
        dispatch(releaseMsg(0, 600, 300));
        const auto shown = [this] {
            int n = 0;
            for (auto* marker : scene().collisionMarkers())
                n += marker->isVisible() ? 1 : 0;
            return n;
        };
        EXPECT_GE(scene().lastContactCount(), 1);
        ASSERT_FALSE(scene().collisionMarkers().empty());
        EXPECT_GT(shown(), 0);

        scene().removeModel(removeMoved ? a : b);
        EXPECT_EQ(scene().lastContactCount(), 0);
        EXPECT_EQ(shown(), 0);
    }
}

TEST_F(SceneInteraction, ContactMarkersGoWhenAnotherDesignerMovesEitherModel)
{
    // Box a dragged onto box b shows the markers of their contact; a move, a
    // turn or a scale of either box by another designer ends that contact
    // here, so its markers go without other input.
    collab::s2cEvtMoveModelMsg move;
    move.to = {-900, 50, 0};
    collab::s2cEvtModelRotateMsg turn;
    turn.orientation = yake::math::Quaternion::fromAngleAxis(0.5f, Vector3::UNIT_Y);
    collab::s2cEvtModelScaleMsg scale;
    scale.scale = 0.5f;
    const std::pair<const char*, collab::SceneMessage*> changes[] = {{"move", &move}, {"turn", &turn}, {"scale", &scale}};
    const auto shown = [this] {
        int n = 0;
        for (auto* marker : scene().collisionMarkers())
            n += marker->isVisible() ? 1 : 0;
        return n;
    };
    for (const auto& [what, change] : changes)
        for (const bool ofMoved : {true, false}) {
            SCOPED_TRACE(std::string(what) + (ofMoved ? " of the dragged box" : " of the touched box"));
            scene().removeModels();
            const int a = addBox({0, 50, 0});
            const int b = addBox({300, 50, 0});
            scene().net().mapIds(a, 60);
            scene().net().mapIds(b, 61);
            aimAt({0, 50, 0});
            dispatch(press(0, 500, 300));
            ASSERT_EQ(scene().dragModel, a);
            aimAt({260, 50, 0}); // overlaps b
            dispatch(moveMsg(600, 300, {0}, {'H'}));
            dispatch(releaseMsg(0, 600, 300));
            ASSERT_GE(scene().lastContactCount(), 1);
            ASSERT_GT(shown(), 0);

            const int netId = ofMoved ? 60 : 61;
            move.netId = turn.netId = scale.netId = netId;
            mag.onNetEvent(change->id(), *change);
            EXPECT_EQ(scene().lastContactCount(), 0);
            EXPECT_EQ(shown(), 0);
        }
}

TEST_F(SceneInteraction, MarkerPoolReusesMarkersAndScalesFarOnes)
{
    scene().clearScene(); // markers made after a new scene
    camera().position = Vector3(0, 0, 0);
    scene().showCollisionMarkers({{0, 0, 500}, {0, 0, 600}, {0, 0, 700}, {0, 0, 800}}, true);
    scene().showCollisionMarkers({{0, 0, 50}, {0, 0, 60}}, true);
    const auto& markers = scene().collisionMarkers();
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0]->getPosition(), Vector3(0, 0, 50));
    EXPECT_EQ(markers[1]->getPosition(), Vector3(0, 0, 60));
    EXPECT_EQ(markers[2]->getPosition(), Vector3(0, 0, 700));
    EXPECT_EQ(markers[3]->getPosition(), Vector3(0, 0, 800));
    // Near markers keep the scale they had; far ones grow with the distance.
    EXPECT_FLOAT_EQ(markers[0]->getScale().x, 5);
    EXPECT_FLOAT_EQ(markers[3]->getScale().x, 8);
    std::set<std::string> names;
    for (auto* m : markers)
        names.insert(m->getName());
    EXPECT_EQ(names.size(), 4u);
}

TEST_F(SceneInteraction, PlacingModelFollowsTheCursorWithinTheSquare)
{
    scene().onResourceDropped("box.mesh");
    ASSERT_EQ(scene().placingMarker, 8888);
    const int id = scene().placedModelId;
    scene().leftHeld = true;
    aimAt({90000, 0, -90000});
    dispatch(moveMsg(900, 600, {0}));
    EXPECT_EQ(position(id), Vector3(3000, 51, -3000));
    // The vertical drag of the placing model does nothing.
    aimAt({0, 0, 0});
    dispatch(moveMsg(500, 300, {0}, {'V'}));
    EXPECT_EQ(position(id).x, 3000);
    dispatch(releaseMsg(0, 500, 300));
    EXPECT_EQ(scene().placingMarker, -1);
}

TEST_F(SceneInteraction, MoveModeFromTheMenuEndsAtTheRightClick)
{
    const int id = addBox({0, 50, 0});
    int ended = 0;
    scene().setDragModeEndHook([&] { ++ended; });
    scene().moveMode = true;
    aimAt({0, 50, 0});
    dispatch(press(0, 500, 300));
    aimAt({-200, 50, 0});
    const Vector3 eye = camera().position;
    dispatch(moveMsg(400, 300, {0}));
    EXPECT_LT(position(id).x, -150);
    EXPECT_EQ(camera().position, eye); // the camera stays
    dispatch(releaseMsg(0, 400, 300));
    dispatch(press(2, 400, 300));
    dispatch(releaseMsg(2, 400, 300, 0));
    EXPECT_FALSE(scene().moveMode);
    EXPECT_EQ(ended, 1); // once, though the click and the release both end it
}

TEST_F(SceneInteraction, DoubleClickPivotCarriesTheCamera)
{
    const int id = addBox({0, 50, 0});
    aimAt({0, 50, 0});
    dispatch(message(IInputMsg::DOUBLE_CLICK, 500, 300));
    ASSERT_TRUE(scene().pivotOnModel);
    EXPECT_EQ(scene().pivotModel, id);
    dispatch(press(0, 500, 300));
    ASSERT_EQ(scene().dragModel, id);
    const Vector3 eye = camera().position, model = position(id);
    dispatch(moveMsg(520, 310, {0}, {'H'}));
    const Vector3 moved = camera().position - eye;
    EXPECT_EQ(position(id) - model, Vector3(moved.x, 0, moved.z));
    EXPECT_EQ(camera().position.y, eye.y);
    EXPECT_EQ(scene().pivotPoint, position(id));
}

TEST_F(SceneInteraction, ModelOperationsRefuseAZeroScale)
{
    const int id = addBox({0, 50, 0});
    scene().applyModelScale(id, 0);
    scene().applyModelScale(id, -1);
    EXPECT_FLOAT_EQ(scene().getModelScale(id), 1);
    scene().applyModelScale(id, 2);
    EXPECT_FLOAT_EQ(scene().getModelScale(id), 2);
    scene().setModelProperties(id, true, true);
    EXPECT_TRUE(scene().isModelStatic(scene().getModelEntity(id)));
    scene().deleteSelectedModel(id);
    EXPECT_EQ(scene().getModelNode(id), nullptr);
}

TEST_F(SceneInteraction, PicksSkipUnknownHitsAndKeepSoundOffsets)
{
    const int id = addBox({0, 50, 0});
    // A collision object in front whose name no registered node has.
    auto* ghost = world->createSceneNode("ghost", nullptr);
    ghost->attachEntity(world->createEntity("box.mesh", false));
    ghost->setPosition(Vector3(0, 50, 300));
    ASSERT_TRUE(scene().physics().addEntity(SceneCollisionNode(*ghost), 6));
    // A level ray at the model's height: no floor point to take an offset from.
    camera().ray.origin = Vector3(0, 50, 500);
    camera().ray.direction = Vector3(0, 0, -1);
    EXPECT_EQ(scene().pickModel(500, 300), id);
    EXPECT_EQ(scene().horizontalGrabOffset(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(scene().pickDistance(), 500);
    // The drag that follows with the same ray leaves the model where it is.
    scene().dragModelUnderCursor(id, 500, 300, false);
    EXPECT_EQ(position(id), Vector3(0, 50, 0));

    // Straight down in the top view: no vertical offset.
    scene().setTopView();
    camera().ray.origin = Vector3(10, 900, 0);
    camera().ray.direction = Vector3(0, -1, 0);
    camera().orientation = yake::math::Quaternion::fromAngleAxis(-3.1415926f / 2, Vector3(1, 0, 0));
    EXPECT_EQ(scene().pickModel(500, 300), id);
    EXPECT_EQ(scene().verticalGrabOffset(), Vector3(0, 0, 0));
    const Vector3 h = scene().horizontalGrabOffset();
    EXPECT_NEAR(h.x, -10, 1e-3);
    EXPECT_NEAR(h.z, 0, 1e-3);
}

// Models made by name stand at the origin until placed: their collision
// objects enter the world where the models then are, never all at one spot
// (the broadphase would have paired each with every other).
TEST_F(SceneInteraction, CollisionObjectsOfNewModelsStartWhereTheModelsWerePlaced)
{
    SceneTestFolder::instance()->boxes.clear();
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(addBox({i * 300.0f, 50, 0}));
    scene().scaleModel(ids[1], 2);
    // Removed before the world was asked: there is nothing of it to take out.
    scene().removeModel(ids[3]);
    IPhysicsEngineMag& physics = scene().physics();
    EXPECT_EQ(physics.getObjectCount(), 3u);
    EXPECT_TRUE(SceneTestFolder::instance()->boxes.empty());
    EXPECT_EQ(physics.getCollisionWorld().getBulletWorld()->getPairCache()->getNumOverlappingPairs(), 0);
    const std::string second = scene().getModelNode(ids[1])->getName();
    EXPECT_EQ(physics.getObject(second)->getPosition(), Vector3(300, 50, 0));
    EXPECT_EQ(physics.getObject(second)->getShapeScale(), Vector3(2, 2, 2));
    aimAt({600, 50, 0});
    EXPECT_EQ(scene().pickModel(500, 300), ids[2]);
    // Taken out again with their models.
    scene().clearScene();
    EXPECT_EQ(scene().physics().getObjectCount(), 0u);
    EXPECT_TRUE(SceneTestFolder::instance()->boxes.empty());
}

TEST_F(SceneInteraction, AModelHeldElsewhereTurnsButDoesNotMove)
{
    const int id = addBox({0, 50, 0});
    aimAt({0, 50, 0});
    dispatch(press(0, 500, 300));
    ASSERT_EQ(scene().dragModel, id);
    // Another client takes the lock while the model is grabbed.
    scene().net().setActive(true);
    scene().net().recordForOther(id).state = ModelNetRecord::HeldElsewhere;
    aimAt({200, 50, 0});
    dispatch(moveMsg(600, 300, {0}, {'H'}));
    dispatch(moveMsg(600, 250, {0}, {'V'}));
    EXPECT_EQ(position(id), Vector3(0, 50, 0));
    dispatch(moveMsg(700, 250, {0}, {'R'}));
    yake::math::Quaternion q;
    scene().getModelOrientation(id, q);
    EXPECT_GT(std::fabs(q.y), 0.1f); // turned
    dispatch(releaseMsg(0, 700, 250));
    // Neither selected by a press nor chosen by a right click.
    aimAt({0, 50, 0});
    dispatch(press(0, 500, 300));
    EXPECT_EQ(scene().selectedModel, -1);
    dispatch(releaseMsg(0, 500, 300));
    dispatch(press(2, 500, 300));
    dispatch(releaseMsg(2, 500, 300));
    EXPECT_EQ(scene().contextModel, -1);
    EXPECT_FALSE(scene().getModelNode(id)->isSelected());
}

TEST_F(SceneInteraction, ServerSceneEventsReachTheSceneThroughTheManager)
{
    const int id = addBox({0, 50, 0});
    I3DSceneNet& net = scene().net();
    net.setNameMaps({{"box", id}}, {});
    collab::s2cEvtSceneDataMsg data;
    data.header = 3;
    data.models.resize(1);
    data.models[0].netId = 70;
    data.models[0].nodeName = "box";
    data.models[0].position = {10, 50, 0};
    data.added.resize(1);
    data.added[0].netId = 71;
    data.added[0].nodeName = "box.mesh";
    data.added[0].position = {-40, 50, 0};
    data.added[0].scale = {2, 2, 2};
    data.syncCounts();
    mag.netPort().setHasResource([](const std::string& name) { return name == "box.mesh"; });
    mag.onNetEvent(data.id(), data);
    EXPECT_TRUE(mag.joined);
    EXPECT_TRUE(net.isActive());
    EXPECT_EQ(net.clientId(), 3);
    EXPECT_EQ(position(id), Vector3(10, 50, 0));
    int placed = 0;
    ASSERT_TRUE(net.localIdOf(71, placed));
    EXPECT_EQ(position(placed), Vector3(-40, 50, 0));
    EXPECT_FLOAT_EQ(scene().getModelScale(placed), 2);

    collab::s2cEvtMoveModelMsg move;
    move.netId = 71;
    move.to = {-60, 50, 0};
    mag.onNetEvent(move.id(), move);
    EXPECT_EQ(position(placed), Vector3(-60, 50, 0));

    collab::s2cEvtAddModelMsg missing;
    missing.modelId = 72;
    missing.resourceName = "lamp.mesh";
    mag.onNetEvent(missing.id(), missing);
    EXPECT_EQ(mag.netPort().pending().count(72), 1u) << "fetched, not made";

    // Two more wait for box.mesh, one of them removed meanwhile: when it
    // arrives only the other is placed, where it was last put.
    std::vector<std::string> fetched;
    mag.netPort().setFetch([&](const std::string& name) { fetched.push_back(name); });
    mag.netPort().setHasResource([](const std::string&) { return false; });
    for (int netId : {73, 74}) {
        collab::s2cEvtAddModelMsg waiting;
        waiting.modelId = netId;
        waiting.resourceName = "box.mesh";
        waiting.position = {30.0f * netId - 2000, 50, 0};
        mag.onNetEvent(waiting.id(), waiting);
    }
    EXPECT_EQ(fetched, (std::vector<std::string>{"box.mesh", "box.mesh"}));
    ASSERT_TRUE(mag.netPort().markPendingRemoved(74));
    ASSERT_TRUE(mag.netPort().setPendingPosition(73, {5, 50, 5}));
    mag.netPort().placeWaiting("lamp.mesh.other");
    EXPECT_EQ(mag.netPort().pending().size(), 3u);
    mag.netPort().placeWaiting("box.mesh");
    EXPECT_EQ(mag.netPort().pending().size(), 1u) << "only lamp.mesh still waits";
    ASSERT_TRUE(net.localIdOf(73, placed));
    EXPECT_EQ(position(placed), Vector3(5, 50, 5));
    EXPECT_FALSE(net.localIdOf(74, placed));

    // A model held elsewhere cannot be taken by a press.
    mag.onNetEvent(collab::kLockChanged, collab::s2cEvtModelLockAndUnlockMsg(5, 70, true));
    EXPECT_EQ(net.tryLock(id), -1);
}

::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);

// A shared scene joined as client 4, where model `id` is the server's 90:
// the ids of what is sent go to `ids`, the messages of `kind` to `kept`.
template <class Message>
void shareAsNet90(I3DSceneNet& net, int id, unsigned kind, std::vector<unsigned>& ids, std::vector<Message>& kept)
{
    net.setSender([&ids, &kept, kind](const yake::net::NetEvent& e) {
        ids.push_back(e.id());
        if (e.id() == kind)
            kept.push_back(static_cast<const Message&>(e));
        return true;
    });
    net.setActive(true);
    net.setClientId(4);
    net.mapIds(id, 90);
}

// A drag in a shared scene sends nothing while the mouse moves; the release
// announces the move (44 from the lock-time to the final position), then
// frees the lock.
TEST_F(SceneInteraction, ASharedDragIsAnnouncedAtTheRelease)
{
    const int id = addBox({0, 50, 0});
    I3DSceneNet& net = scene().net();
    std::vector<collab::c2sEvtModelMoveMsg> moves;
    std::vector<unsigned> ids;
    shareAsNet90(net, id, collab::kMoveModel, ids, moves);
    aimAt({0, 50, 0});
    dispatch(press(0, 500, 300));
    ASSERT_EQ(scene().dragModel, id);
    EXPECT_EQ(ids, std::vector<unsigned>{collab::kLockRequest});
    const collab::s2cEvtModelLockResultMsg granted(4, 90, true);
    mag.onNetEvent(collab::kLockResult, granted);
    aimAt({200, 50, 0});
    dispatch(moveMsg(600, 300, {0}, {'H'}));
    dispatch(moveMsg(650, 300, {0}, {'H'}));
    EXPECT_EQ(ids.size(), 1u) << "nothing while the mouse moves";
    const Vector3 end = position(id);
    EXPECT_NE(end, Vector3(0, 50, 0));
    dispatch(releaseMsg(0, 650, 300));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].netId, 90);
    EXPECT_EQ(moves[0].from, Vector3(0, 50, 0));
    EXPECT_EQ(moves[0].to, end);
    EXPECT_EQ(ids.back(), collab::kLockRequest) << "the unlock follows";
    net.setSender(nullptr);
    net.setActive(false);
}

// A turn in a shared scene (R held, or the turn or tilt mode of the menu) is
// recorded while the mouse moves and announced at the release (46 with the
// final orientation, then the unlock); when the lock is refused instead, the
// model is turned back.
TEST_F(SceneInteraction, ASharedTurnIsAnnouncedAtTheReleaseOrTakenBack)
{
    struct Case {
        const char* name;
        bool turnMode, tiltMode;
        std::initializer_list<int> keys;
    };
    const Case cases[] = {
        {"R held", false, false, {'R'}},
        {"turn mode", true, false, {}},
        {"tilt mode", false, true, {}},
    };
    for (const Case& c : cases) {
        for (const bool granted : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (granted ? ", granted" : ", refused"));
            const int id = addBox({0, 50, 0});
            I3DSceneNet& net = scene().net();
            std::vector<collab::c2sEvtModelRotateMsg> turns;
            std::vector<unsigned> ids;
            shareAsNet90(net, id, collab::kRotateModel, ids, turns);
            aimAt({0, 50, 0});
            dispatch(press(0, 500, 300));
            ASSERT_EQ(scene().dragModel, id);
            if (granted)
                mag.onNetEvent(collab::kLockResult, collab::s2cEvtModelLockResultMsg(4, 90, true));
            scene().turnMode = c.turnMode;
            scene().tiltMode = c.tiltMode;
            dispatch(moveMsg(560, 340, {0}, c.keys));
            dispatch(moveMsg(620, 380, {0}, c.keys));
            yake::math::Quaternion turned;
            scene().getModelOrientation(id, turned);
            EXPECT_LT(std::fabs(turned.w), 0.99f) << "turned on this screen";
            EXPECT_EQ(ids, std::vector<unsigned>{collab::kLockRequest}) << "nothing while the mouse moves";
            dispatch(releaseMsg(0, 620, 380));
            scene().turnMode = scene().tiltMode = false;
            if (granted) {
                ASSERT_EQ(turns.size(), 1u);
                EXPECT_EQ(turns[0].netId, 90);
                EXPECT_NEAR(std::fabs(turns[0].orientation.dot(turned)), 1.0f, 1e-5f) << "the final orientation";
                EXPECT_EQ(ids.back(), collab::kLockRequest) << "the unlock follows";
            } else {
                EXPECT_TRUE(turns.empty()) << "nothing before the answer";
                mag.onNetEvent(collab::kLockResult, collab::s2cEvtModelLockResultMsg(4, 90, false));
                yake::math::Quaternion back;
                scene().getModelOrientation(id, back);
                EXPECT_NEAR(std::fabs(back.w), 1.0f, 1e-4f) << "turned back when refused";
                EXPECT_TRUE(turns.empty());
            }
            net.setSender(nullptr);
            net.setActive(false);
            scene().removeModel(id);
        }
    }
}
