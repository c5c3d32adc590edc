// The 3D scene over the recording graphics world: names and ids, bounds and
// heights of scaled models, stand-ins for missing meshes, the scene manager's
// drops, opening and saving library scenes.
#include "bake/EntParam.h"
#include "scene3d/CollectionPara.h"
#include "scene3d/UpdateBakedMessage.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "collab/SceneMessages.h"
#include "scene3d/ImplNameServiceUtil.h"
#include "scene3d/MissingEntity.h"

#include "plan2d/doc/I2DScene.h"
#include "resource_library/ResourceMag.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using recording::RecordingWorld;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// The shared environment registered at the end of the file; its boxes collect the texts of message
// boxes shown and its answers supply the replies those boxes give.
SceneTestFolder* folder()
{
    return SceneTestFolder::instance();
}

// A scene manager whose 3D side runs on a recording world that knows the
// fixture's meshes (centres and sizes as the mesh files have them).
class SceneContent : public ::testing::Test
{
protected:
    // Meshes are added before init3D so the recording world can make entities for them. The folder
    // is shared by every test, so boxes and answers are cleared each time. The 1000 by 659 size
    // set here is what the camera's aspect ratio is checked against.
    SceneContent()
    {
        world->addMesh("table.mesh", Vector3(0, 37.5f, 0), Vector3(120, 75, 80), 2);
        world->addMesh("chair.mesh", Vector3(0, 45, 0), Vector3(44, 90, 44), 2);
        world->addMesh("chair_bake.mesh", Vector3(0, 45, 0), Vector3(44, 90, 44), 2);
        folder()->boxes.clear();
        folder()->answers.clear();
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        EXPECT_TRUE(mag.init3D(nullptr));
    }

    I3DScene& scene() { return mag.get3DScene(); }

    // Members are built in declaration order, so world exists before the registration captures it
    // and before mag's init3D looks up the "recording" system; mag is destroyed first.
    std::shared_ptr<RecordingWorld> world = std::make_shared<RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    ISceneMag mag;
};

std::string nodeName(I3DScene& scene, int id)
{
    yake::graphics::ISceneNode* node = scene.getModelNode(id);
    return node ? node->getName() : std::string("<none>");
}

TEST_F(SceneContent, GraphicsStartFollowsTheLightSettings)
{
    ASSERT_EQ(world->cameras.size(), 1u);
    const recording::RecordingCamera& camera = *world->cameras[0];
    EXPECT_EQ(camera.position, Vector3(400, 400, 400));
    EXPECT_EQ(camera.lookedAt, Vector3(0, 0, 0));
    // 0.7853981 radians is a quarter of pi, a 45 degree vertical field of view.
    EXPECT_FLOAT_EQ(camera.fovy, 0.7853981f);
    // The aspect is width over height from the GraphicsStart: 1000 / 659.
    EXPECT_FLOAT_EQ(camera.aspect, 1000.0f / 659.0f);
    ASSERT_EQ(world->viewports.size(), 1u);
    EXPECT_EQ(world->viewports[0]->background, yake::math::Color(0.78f, 0.80f, 0.84f, 1));
    ASSERT_EQ(world->lights.size(), 3u);
    EXPECT_EQ(world->lights[0]->type, yake::graphics::ILight::LT_DIRECTIONAL);
    EXPECT_EQ(world->lights[0]->direction, Vector3(-0.3f, -1, -0.4f));
    EXPECT_FALSE(world->lights[1]->castShadows);
    EXPECT_EQ(world->lights[2]->type, yake::graphics::ILight::LT_POINT);
    EXPECT_EQ(world->lights[2]->attenuation[0], 20000);
    EXPECT_EQ(world->ambient, yake::math::Color(0.45f, 0.45f, 0.45f, 1));
    EXPECT_EQ(world->filtering, 3);
    EXPECT_EQ(world->anisotropy, 8u);
    recording::RecordingSceneNode* light = world->findNode("sceneLight");
    ASSERT_NE(light, nullptr);
    // The light node is placed where the camera is.
    EXPECT_EQ(light->position, camera.position);
    // A request for the world (1001) is answered with it.
    auto request = std::make_shared<CollectionPara>(MSG_COLLECTION_REQUEST);
    // sendMessage returns 1 here, and the request comes back with the scene's world filled in.
    EXPECT_EQ(MessageService::getInstance()->sendMessage(request), 1);
    EXPECT_EQ(request->world, scene().getWorld());
}

TEST_F(SceneContent, DropsAreNumberedPerNameAndIdsAreNeverReused)
{
    // Ids come from one counter shared by all mesh names, while node names are numbered per mesh
    // name starting at 1: two chairs and then a table give ids 0, 1, 2 and names chair.mesh1,
    // chair.mesh2, table.mesh1.
    EXPECT_EQ(scene().addModelByName("chair.mesh"), 0);
    EXPECT_EQ(scene().addModelByName("chair.mesh"), 1);
    EXPECT_EQ(scene().addModelByName("table.mesh"), 2);
    EXPECT_EQ(nodeName(scene(), 0), "chair.mesh1");
    EXPECT_EQ(nodeName(scene(), 1), "chair.mesh2");
    EXPECT_EQ(nodeName(scene(), 2), "table.mesh1");
    // The model record keeps the bare mesh name, without the node's number.
    EXPECT_EQ(scene().getModelRecord(scene().getModelEntity(1))->name, "chair.mesh");

    // A mesh that cannot be made leaves nothing behind and takes no id.
    const int nodes = static_cast<int>(world->nodes.size());
    EXPECT_EQ(scene().addModelByName("ghost.mesh"), -1);
    EXPECT_EQ(static_cast<int>(world->nodes.size()), nodes);
    // A failed drop leaves placedModelId at -1.
    EXPECT_EQ(scene().placedModelId, -1);

    // A live auxiliary node keeps its name through clearScene.
    yake::graphics::ISceneNode* marker = scene().createAuxiliaryNode(Vector3(0, 0, 0));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getName(), "CollisionFlag1");
    scene().removeModel(1);
    EXPECT_EQ(scene().getModelNode(1), nullptr);
    scene().clearScene();
    EXPECT_TRUE(scene().registeredEntities().empty());
    // clearScene empties the registry but does not reset the id counter, so the next id is 3 even
    // though 1 was removed. The per-name node numbering does start again at chair.mesh1.
    EXPECT_EQ(scene().addModelByName("chair.mesh"), 3);
    EXPECT_EQ(nodeName(scene(), 3), "chair.mesh1");
    yake::graphics::ISceneNode* second = scene().createAuxiliaryNode(Vector3(0, 0, 0));
    ASSERT_NE(second, nullptr);
    // The auxiliary name counter is not reset by clearScene, so the next marker is CollisionFlag2.
    EXPECT_EQ(second->getName(), "CollisionFlag2");
}

// A stored name is treated as a base and gets its own number appended, so "table.mesh1" becomes
// "table.mesh11" and not "table.mesh1" again.
TEST_F(SceneContent, StoredNodeNamesComeBackNumbered)
{
    struct Case { std::vector<std::string> before; std::string stored; std::string expected; };
    const Case cases[] = {
        {{}, "table.mesh1", "table.mesh11"},
        {{}, "chair", "chair1"},
        // A taken name uses up one number for nothing.
        {{"chair"}, "chair", "chair3"},
        {{"table.mesh11"}, "table.mesh1", "table.mesh12"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty scene so names made by earlier cases do not take numbers.
        scene().clearScene();
        for (const std::string& name : c.before)
            scene().createModelNode(Vector3(), name, Quaternion());
        yake::graphics::ISceneNode* node = scene().createModelNode(Vector3(1, 2, 3), c.stored, Quaternion());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), c.expected) << c.stored;
        EXPECT_EQ(node->getPosition(), Vector3(1, 2, 3));
    }
}

TEST_F(SceneContent, BoundsAndBottomHeightsFollowScaleAndPosition)
{
    Vector3 lo(7, 7, 7), hi(7, 7, 7);
    // With no entities, getEntitiesBounds answers false and leaves both outputs as they were.
    EXPECT_FALSE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(lo, Vector3(7, 7, 7)); // untouched

    // For a given scale the box spans position.x ± 22 * scale and position.z ± 22 * scale, and
    // from position.y to position.y + 90 * scale. For example, (100, 10, -5) at scale 2 gives x
    // from 56 to 144, y from 10 to 190 and z from -49 to 39, with the bottom at 10.
    struct Case { Vector3 position; float scale; float bottom; Vector3 lo, hi; };
    // chair.mesh: centre (0, 45, 0), size (44, 90, 44).
    const Case cases[] = {
        {Vector3(0, 0, 0), 1, 0, Vector3(-22, 0, -22), Vector3(22, 90, 22)},
        {Vector3(100, 10, -5), 2, 10, Vector3(56, 10, -49), Vector3(144, 190, 39)},
        {Vector3(20000, 0, 0), 1, 0, Vector3(19978, 0, -22), Vector3(20022, 90, 22)},
        {Vector3(0, -50, 0), 0.5f, -50, Vector3(-11, -50, -11), Vector3(11, -5, 11)},
    };
    for (const Case& c : cases) {
        scene().clearScene();
        const int id = scene().addModelByName("chair.mesh");
        scene().setModelPosition(id, c.position);
        scene().scaleModel(id, c.scale);
        EXPECT_FLOAT_EQ(scene().getModelScale(id), c.scale);
        float bottom = 0;
        ASSERT_TRUE(scene().getModelBottomHeight(id, bottom));
        EXPECT_FLOAT_EQ(bottom, c.bottom);
        ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        // Standing it on 30 puts the scaled box's bottom there.
        scene().setModelBottomHeight(id, 30);
        ASSERT_TRUE(scene().getModelBottomHeight(id, bottom));
        EXPECT_FLOAT_EQ(bottom, 30);
        ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
        EXPECT_FLOAT_EQ(lo.y, 30);
    }
    // Two models widen one box; unknown ids answer as unknown.
    scene().clearScene();
    const int a = scene().addModelByName("chair.mesh");
    const int b = scene().addModelByName("table.mesh");
    scene().setModelPosition(a, Vector3(-100, 0, 0));
    scene().setModelPosition(b, Vector3(100, 0, 0));
    ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
    // The chair at x = -100 spans -122 to -78 and z ±22. The table at x = 100 spans 40 to 160, y 0
    // to 75 and z ±40. The union is (-122, 0, -40) to (160, 90, 40).
    EXPECT_EQ(lo, Vector3(-122, 0, -40));
    EXPECT_EQ(hi, Vector3(160, 90, 40));
    float bottom = 5;
    // An unknown id makes getModelBottomHeight return false and leave its output at 5, and makes
    // getModelScale return -1.
    EXPECT_FALSE(scene().getModelBottomHeight(99, bottom));
    EXPECT_EQ(bottom, 5);
    EXPECT_EQ(scene().getModelScale(99), -1);
}

// The library hands the material scripts its packages bring to the scene,
// and to no scene once it has gone.
TEST_F(SceneContent, TheSceneIsTheLibrarysMaterialScriptLoaderWhileItLives)
{
    ResourceMag* library = ResourceMag::Instance();
    // After init3D the library's material script loader is this scene, and a script it loads
    // reaches the world's materialScripts list.
    ASSERT_EQ(library->materialScriptLoader(), &scene());
    library->materialScriptLoader()->loadMaterialScript("package.material");
    EXPECT_EQ(world->materialScripts, std::vector<std::string>{"package.material"});
    {
        // A second manager's init3D takes the loader over. When that manager goes out of scope the
        // loader becomes null and is not handed back to the first scene.
        ISceneMag other;
        other.get3DScene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        ASSERT_TRUE(other.init3D(nullptr));
        EXPECT_EQ(library->materialScriptLoader(), &other.get3DScene());
    }
    EXPECT_EQ(library->materialScriptLoader(), nullptr);
}

TEST_F(SceneContent, StandInKeepsAMissingMeshForSavingButTakesNoPart)
{
    yake::graphics::ISceneNode* node = scene().createSceneNode(Vector3(5, 0, 5), "ghost.mesh1", Quaternion());
    ASSERT_NE(node, nullptr);
    // Asking for a mesh the world does not know, with the second argument true, gives an entity
    // that isStandIn recognises. It keeps the mesh name and the baked flag but has no engine
    // entity.
    yake::graphics::IEntity* entity = scene().createSceneEntity("ghost.mesh", true);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(scene().isStandIn(entity));
    EXPECT_EQ(entity->getMeshName(), "ghost.mesh");
    EXPECT_TRUE(entity->isBaked());
    EXPECT_EQ(entity->getEngineEntity(), nullptr);
    // Registering it succeeds, but it gets no physics object and adds nothing to the bounds.
    // getAllSceneNodes still returns its node, so it is written out when the scene is saved.
    ASSERT_TRUE(scene().registerEntity(node, entity));
    EXPECT_FALSE(scene().physics().hasObject(node->getName()));
    Vector3 lo, hi;
    EXPECT_FALSE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(mag.getAllSceneNodes().size(), 1u);
    scene().clearScene();
    EXPECT_TRUE(mag.getAllSceneNodes().empty());
}

TEST_F(SceneContent, CameraMovesAndModelSwitches)
{
    recording::RecordingCamera& camera = *world->cameras[0];
    recording::RecordingSceneNode& light = *world->findNode("sceneLight");
    // 500 pixels of mouse travel turn by 90 degrees; the camera light follows every move.
    scene().turnCamera(500, -250);
    EXPECT_FLOAT_EQ(camera.yawed, 90);
    EXPECT_FLOAT_EQ(camera.pitched, -45);
    scene().setCameraPosition(Vector3(10, 20, 30));
    EXPECT_EQ(light.position, Vector3(10, 20, 30));
    scene().panCamera(50, -100); // 1/-5 of the travel along the camera's x, then z
    // Panning (50, -100) scales each travel by -1/5. That moves x by -10 (from 10 to 0) and z by
    // +20 (from 30 to 50), with y unchanged.
    EXPECT_EQ(camera.position, Vector3(0, 20, 50));
    EXPECT_EQ(light.position, camera.position);

    const int id = scene().addModelByName("chair.mesh");
    recording::RecordingSceneNode* node = world->findNode("chair.mesh1");
    ASSERT_NE(node, nullptr);
    scene().setHighlight(id, true);
    EXPECT_TRUE(node->selected);
    // Saving collects the nodes with their marking switched off.
    EXPECT_EQ(mag.getAllSceneNodes().size(), 1u);
    EXPECT_FALSE(node->selected);
    scene().setModelDisplayFlag(id, false);
    EXPECT_FALSE(node->display);
    // An id of -1 matches no model, so the hidden node stays hidden.
    scene().setModelDisplayFlag(-1, true);
    EXPECT_FALSE(node->display);
    scene().setModelStatic(id, true);
    // Setting static twice and clearing it once leaves the model not static, so repeated sets are
    // not counted.
    scene().setModelStatic(id, true);
    EXPECT_TRUE(scene().isModelStatic(scene().getModelEntity(id)));
    scene().setModelStatic(id, false);
    EXPECT_FALSE(scene().isModelStatic(scene().getModelEntity(id)));
    scene().setModelCastShadows(id, false);
    EXPECT_FALSE(scene().getModelEntity(id)->getCastShadows());
    // A quarter turn about the vertical axis, applied in the parent's frame.
    const Quaternion q = scene().rotateNode(node, true, 90);
    // Both w and y equal the square root of one half, the quaternion for a 90 degree turn about
    // the y axis.
    EXPECT_NEAR(q.w, 0.70710677f, 1e-6);
    EXPECT_NEAR(q.y, 0.70710677f, 1e-6);
    Quaternion now;
    scene().getModelOrientation(id, now);
    EXPECT_NEAR(now.y, 0.70710677f, 1e-6);
    // rotateModel composes q with the node's current quarter turn, so y reaches 1, a 180 degree
    // turn.
    scene().rotateModel(id, q);
    scene().getModelOrientation(id, now);
    EXPECT_NEAR(now.y, 1, 1e-6); // half a turn
    // Unknown ids change nothing.
    Vector3 p(1, 1, 1);
    scene().getModelPosition(99, p);
    EXPECT_EQ(p, Vector3(1, 1, 1));
    scene().setModelPosition(99, Vector3(5, 5, 5));
    scene().removeModel(99);
    // Unknown ids leave the output untouched, and setting a position on them or removing them
    // changes nothing; the chair is still the only registered model.
    EXPECT_EQ(scene().registeredEntities().size(), 1u);
}

// A baked name puts "_bake" before the last dot. A name with no dot gets the whole name as its
// extension, so "chair" becomes "chair_bake.chair".
TEST(NameService, BakedAndPlainMeshNames)
{
    ImplNameServiceUtil names;
    struct Case { const char* plain; const char* baked; const char* back; };
    const Case cases[] = {
        {"chair.mesh", "chair_bake.mesh", "chair.mesh"},
        {"chair", "chair_bake.chair", "chair.chair"},
        {"a.b.mesh", "a.b_bake.mesh", "a.b.mesh"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.getBakedMeshFromMesh(c.plain), c.baked);
        EXPECT_EQ(names.getMeshFromBakedMesh(c.baked), c.back);
    }
    // Going back cuts at "_bake" and drops everything up to the dot, so "a_bake_b.mesh" gives
    // "a.mesh". A name with no dot is handled like the forward case, and names without "_bake"
    // ("kebab" has none) come back unchanged.
    EXPECT_EQ(names.getMeshFromBakedMesh("a_bake_b.mesh"), "a.mesh");
    EXPECT_EQ(names.getMeshFromBakedMesh("chair_bake"), "chair.chair_bake");
    EXPECT_EQ(names.getMeshFromBakedMesh("table.mesh"), "table.mesh");
    EXPECT_EQ(names.getMeshFromBakedMesh("kebab.mesh"), "kebab.mesh");
    // A known mesh gets its description file name with an .xml extension; an unknown mesh gets an
    // empty string.
    EXPECT_EQ(names.getMeshDesc("chair.mesh"), "chair.xml");
    EXPECT_EQ(names.getMeshDesc("nothing.mesh"), "");
}

// Builds the mouse move that triggers a pending drop in the given view.
IInputMsg move(int view)
{
    IInputMsg m;
    m.view = view;
    m.kind = IInputMsg::MOUSE_MOVE;
    return m;
}

// Each case drops one resource through a single mouse move with a drop pending. It then checks
// whether the move was routed, how many models are registered, which opened hook fired, which
// message boxes were shown, the drop cursor and the picture waiting to be placed.
TEST_F(SceneContent, DropsByKindViewAndMode)
{
    struct Case
    {
        const char* what;
        std::string resource;
        int view;
        int viewMode;
        std::vector<int> answers;
        bool open;          // a scene is open before the drop
        // What follows.
        bool routed;
        int models;         // registered models afterwards
        bool planOpened, sceneOpened;
        std::vector<std::string> boxes;
        bool dropCursor;
        std::string pendingPicture;
    };
    const Case cases[] = {
        {"model in 3D", "chair.mesh", 3, 0, {}, false, true, 1, false, false, {}, false, ""},
        {"model on the plan", "chair.mesh", 2, 0, {}, false, true, 0, false, false, {}, false, ""},
        {"picture in 3D", "wall.png", 3, 0, {}, false, true, 0, false, false, {}, true, "wall.png"},
        {"picture on the plan", "wall.png", 2, 0, {}, false, true, 0, false, false, {}, false, ""},
        {"plan", "room_plan.txt", 2, 0, {}, false, true, 0, true, false, {}, false, ""},
        {"scene", "sample_room.xml", 3, 0, {}, false, true, 3, false, true, {}, false, ""},
        {"scene over an open one, Yes", "sample_room.xml", 3, 0, {win::IDYES}, true, true, 3, false, true,
         {"提示: 有场景存在，是否继续操作？"}, false, ""},
        {"scene over an open one, No", "sample_room.xml", 3, 0, {win::IDNO}, true, false, 1, false, false,
         {"提示: 有场景存在，是否继续操作？"}, false, ""},
        {"unknown kind", "nothing.here", 3, 0, {}, false, true, 0, false, false, {}, false, ""},
        {"model in roam", "chair.mesh", 3, 2, {}, false, false, 0, false, false, {"提示: 返回自由模式操作！"}, false, ""},
        {"scene in roam", "sample_room.xml", 2, 2, {}, false, false, 0, false, false, {"提示: 返回自由模式操作！"}, false, ""},
        {"unknown kind in roam", "nothing.here", 3, 2, {}, false, true, 0, false, false, {}, false, ""},
    };
    int routed = 0, plans = 0, scenes = 0, loading = 0;
    const InputFilter any;
    mag.get2DScene().dispatcher().addHandler(any, [&](IInputMsg&) { ++routed; });
    scene().dispatcher().addHandler(any, [&](IInputMsg&) { ++routed; });
    mag.setPlanOpenedHook([&] { ++plans; });
    mag.setSceneOpenedHook([&] { ++scenes; });
    // The save hook always agrees, so replacing an open scene depends only on the answer given to
    // the message box.
    mag.setSaveBeforeReplaceHook([](const std::string&) { return true; });
    // Start adds 1 and end adds 10, so a total of 11 means each hook fired exactly once.
    scene().setLoadingStartHook([&] { ++loading; });
    scene().setLoadingEndHook([&] { loading += 10; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clearScene();
        // An open scene is given one table, which is why the "No" case ends with 1 model: the drop
        // is refused and the table stays.
        mag.sceneOpen = c.open;
        mag.newScene = true;
        if (c.open)
            scene().addModelByName("table.mesh");
        scene().viewMode = c.viewMode;
        scene().dropInProgress = false;
        scene().pendingPicture.clear();
        folder()->boxes.clear();
        folder()->answers.assign(c.answers.begin(), c.answers.end());
        routed = plans = scenes = loading = 0;
        mag.dropResourceName = c.resource;
        // DROP_PENDING makes the next input perform the drop with dropResourceName. Every case,
        // including refused and unknown ones, ends in DROP_CONSUMED.
        mag.dropState = ISceneMag::DROP_PENDING;
        mag.onInput(move(c.view));
        EXPECT_EQ(mag.dropState, ISceneMag::DROP_CONSUMED);
        EXPECT_EQ(routed, c.routed ? 1 : 0);
        EXPECT_EQ(static_cast<int>(scene().registeredEntities().size()), c.models);
        EXPECT_EQ(plans, c.planOpened ? 1 : 0);
        EXPECT_EQ(scenes, c.sceneOpened ? 1 : 0);
        // A scene opened or a model placed in 3D shows the loading box around the load.
        const bool loads = c.sceneOpened || std::string(c.what) == "model in 3D";
        EXPECT_EQ(loading, loads ? 11 : 0);
        EXPECT_EQ(folder()->boxes, c.boxes);
        EXPECT_EQ(scene().dropInProgress, c.dropCursor);
        EXPECT_EQ(scene().pendingPicture, c.pendingPicture);

        // The next move is routed as usual and drops nothing.
        routed = 0;
        // With the drop consumed, a second move goes to the handlers as plain input.
        mag.onInput(move(c.view));
        EXPECT_EQ(routed, 1);
    }
}

TEST_F(SceneContent, ReplacingAnOpenSceneAsksTheSaveHookFirst)
{
    std::vector<std::string> asked;
    bool allow = true;
    // The hook records the name it is offered, and its return decides whether the replacement goes
    // ahead.
    mag.setSaveBeforeReplaceHook([&](const std::string& name) {
        asked.push_back(name);
        return allow;
    });
    // A new scene (a house built, never saved) is offered with an empty name.
    mag.sceneOpen = true;
    mag.newScene = true;
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    // The first open replaces a new scene and is offered an empty name; the second replaces the
    // scene just opened and is offered its name.
    EXPECT_EQ(asked, (std::vector<std::string>{"", "sample_room.xml"}));
    // A refused save keeps the open scene as it is.
    allow = false;
    // With the save refused, openScene fails and the previous scene stays open with its three
    // models.
    EXPECT_FALSE(mag.openScene("broken_room.xml"));
    EXPECT_EQ(mag.sceneName, "sample_room.xml");
    EXPECT_EQ(scene().registeredEntities().size(), 3u);
}

TEST_F(SceneContent, UnreadableSceneAndPlanAreReportedAndChangeNothing)
{
    // The dirty flag is cleared before each open so that a failed open can be shown to leave it
    // false.
    mag.get2DScene().document().setDirty(false);
    ASSERT_TRUE(mag.openPlanFile("room_plan.txt"));
    EXPECT_EQ(mag.planName, "room_plan.txt");
    mag.get2DScene().document().setDirty(false);
    std::ofstream(folder()->file("plan/bad.txt")) << "not a plan";
    EXPECT_FALSE(mag.openPlanFile("bad.txt"));
    EXPECT_FALSE(mag.openPlanFile("none.txt"));
    EXPECT_EQ(mag.planName, "room_plan.txt");
    EXPECT_EQ(mag.get2DScene().planPath(), "plan/room_plan.txt");
    EXPECT_FALSE(mag.get2DScene().document().dirty());
    // Each failed plan gets its own box naming its path under the plan folder. The bare name given
    // is prefixed with "plan/".
    EXPECT_EQ(folder()->boxes, (std::vector<std::string>{"提示: 房型文件读取失败：plan/bad.txt",
                                                         "提示: 房型文件读取失败：plan/none.txt"}));

    folder()->boxes.clear();
    std::ofstream(folder()->file("scene/garbage.xml")) << "<tessel";
    // Garbage, a missing file and an empty name each fail, leave nothing open, keep newScene set,
    // and show a box: three in all.
    for (const char* name : {"garbage.xml", "none.xml", ""}) {
        EXPECT_FALSE(mag.openScene(name));
        EXPECT_FALSE(mag.sceneOpen);
        EXPECT_TRUE(mag.newScene);
        EXPECT_TRUE(scene().registeredEntities().empty());
    }
    EXPECT_EQ(folder()->boxes.size(), 3u);
    EXPECT_EQ(folder()->boxes[0], "提示: 场景文件读取失败：garbage.xml");
    // With nothing open, a save has nothing to write again.
    EXPECT_FALSE(mag.saveScene({}, "", ""));
}

TEST_F(SceneContent, OpenSaveOpenKeepsModelsLightMapsAndHouse)
{
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    EXPECT_TRUE(mag.sceneOpen);
    EXPECT_FALSE(mag.newScene);
    EXPECT_EQ(mag.sceneName, "sample_room.xml");
    // The house's plan opens with the scene.
    EXPECT_EQ(mag.planName, "room_plan.txt");
    EXPECT_EQ(mag.get2DScene().document().plan().walls().size(), 1u);

    struct Pose { std::string name, mesh; bool baked; Vector3 p; Quaternion q; Vector3 s; std::vector<std::string> lightMaps; };
    auto poses = [&] {
        std::vector<Pose> out;
        for (yake::graphics::ISceneNode* node : mag.getAllSceneNodes()) {
            yake::graphics::IEntity* e = node->getAttachedEntities().at(0);
            Pose pose{node->getName(), e->getMeshName(), e->isBaked(), node->getPosition(), node->getOrientation(),
                      node->getScale(), {}};
            for (std::size_t i = 0; i < e->getNumSubEntities(); ++i)
                pose.lightMaps.push_back(e->getSubEntityLightMap(i).textureName);
            out.push_back(pose);
        }
        // Poses are sorted by x so the comparison does not depend on the order getAllSceneNodes
        // returns nodes in.
        std::sort(out.begin(), out.end(), [](const Pose& a, const Pose& b) { return a.p.x < b.p.x; });
        return out;
    };
    const std::vector<Pose> first = poses();
    ASSERT_EQ(first.size(), 3u);
    // The stored node name is numbered again on load, as StoredNodeNamesComeBackNumbered shows.
    EXPECT_EQ(first[0].name, "chair.mesh11");
    EXPECT_EQ(first[0].s, Vector3(1, 1, 1));
    EXPECT_EQ(first[2].mesh, "chair_bake.mesh");
    EXPECT_TRUE(first[2].baked);
    EXPECT_EQ(first[2].s, Vector3(2, 2, 2));
    // The baked chair has two sub-entities, each with its own light map name.
    EXPECT_EQ(first[2].lightMaps, (std::vector<std::string>{"chair_lm.png", "chair_lm.png"}));
    Tessel::HouseSceneInfo house;
    ASSERT_TRUE(scene().getHouse(house));
    EXPECT_EQ(house.planName, "room_plan.txt");

    // Saved where it came from, then opened again: the same models.
    ASSERT_TRUE(mag.saveScene({}, "", ""));
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    const std::vector<Pose> second = poses();
    ASSERT_EQ(second.size(), first.size());
    // Names are not compared, because they are numbered anew on each load; mesh, baked flag, pose,
    // scale and light maps must all match.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].mesh, first[i].mesh);
        EXPECT_EQ(second[i].baked, first[i].baked);
        EXPECT_EQ(second[i].p, first[i].p);
        EXPECT_EQ(second[i].q, first[i].q);
        EXPECT_EQ(second[i].s, first[i].s);
        EXPECT_EQ(second[i].lightMaps, first[i].lightMaps);
    }
    Tessel::HouseSceneInfo again;
    ASSERT_TRUE(scene().getHouse(again));
    EXPECT_EQ(again, house);
}

TEST_F(SceneContent, CollaboratingOpenJoinsAndLeavesTheSharedScene)
{
    std::vector<std::shared_ptr<collab::c2sEvtNetClientAddMsg>> joins;
    std::vector<int> ids;
    // The sender records every event id and copies join events, since the event is only a
    // reference during the call.
    scene().net().setSender([&](const yake::net::NetEvent& e) {
        ids.push_back(e.id());
        if (auto* join = dynamic_cast<const collab::c2sEvtNetClientAddMsg*>(&e))
            joins.push_back(std::make_shared<collab::c2sEvtNetClientAddMsg>(*join));
        return true;
    });
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    // Opening without collaborating sends nothing, but the net side still learns the model names.
    EXPECT_TRUE(ids.empty()) << "alone: nothing is sent";
    EXPECT_FALSE(scene().net().modelNames().empty());

    mag.collaborating = true;
    mag.collaborationPassword = "pw";
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    ASSERT_EQ(ids, std::vector<int>{40});
    // The join key is the scene name and the password joined by "::".
    EXPECT_EQ(joins.at(0)->joinKey, "sample_room.xml::pw");
    mag.joined = true;
    EXPECT_FALSE(mag.openScene("none.xml"));
    // While joined, opening a missing scene still sends a leave (41) first but no join, because
    // the open failed.
    EXPECT_EQ(ids, (std::vector<int>{40, 41})) << "left first; no join for a scene that failed";
    mag.joined = true;
    mag.leaveCollaboration();
    // leaveCollaboration sends one more leave and clears both collaborating and joined.
    EXPECT_EQ(ids, (std::vector<int>{40, 41, 41}));
    EXPECT_FALSE(mag.collaborating);
    EXPECT_FALSE(mag.joined);
}

TEST_F(SceneContent, SaveIntoTheLibraryWritesBothFoldersWithBareReferences)
{
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    // Saving under new names makes them current. The scene file goes into the scene folder and the
    // description into resourcexml, each pointing to the other by bare file name.
    ASSERT_TRUE(mag.saveScene({{"name", "copy"}}, "copy_room.xml", "copy_room_desc.xml"));
    EXPECT_EQ(mag.sceneName, "copy_room.xml");
    Tessel::SerializeScene stored(folder()->file("scene/copy_room.xml"));
    ASSERT_TRUE(stored.parse());
    std::string reference, descPath;
    ASSERT_TRUE(stored.getSceneDescInfo(reference, descPath));
    EXPECT_EQ(reference, "copy_room_desc.xml");
    EXPECT_EQ(descPath, "copy_room_desc.xml");
    Tessel::SerializeSceneDesc desc(folder()->file("resourcexml/copy_room_desc.xml"));
    ASSERT_TRUE(desc.parse());
    std::string name, path;
    ASSERT_TRUE(desc.getSceneInfo(name, path));
    EXPECT_EQ(path, "copy_room.xml");
    // A missing mesh's model is written back as it was.
    ASSERT_TRUE(mag.openScene("copy_room.xml"));
    EXPECT_EQ(mag.getAllSceneNodes().size(), 3u);

    // Failing: the scene folder is a file (tests run as root, so rights would not stop a write).
    folder()->boxes.clear();
    // The scene folder is moved aside and a plain file takes its name, so writing the scene fails.
    std::filesystem::rename(folder()->file("scene"), folder()->file("scene_away"));
    std::ofstream(folder()->file("scene")) << "x";
    EXPECT_FALSE(mag.saveScene({}, "x.xml", "x_desc.xml"));
    EXPECT_EQ(folder()->boxes, (std::vector<std::string>{"提示: 场景保存失败！"}));
    EXPECT_EQ(mag.sceneName, "copy_room.xml");
    // The failed save shows one box, keeps the current scene name and leaves no description file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder()->file("resourcexml/x_desc.xml")));
    std::filesystem::remove(folder()->file("scene"));
    // The folder is put back so later tests and the save below find it.
    std::filesystem::rename(folder()->file("scene_away"), folder()->file("scene"));
    // The scene that was open can still be saved where it came from.
    EXPECT_TRUE(mag.saveScene({}, "", ""));
}

TEST_F(SceneContent, BakedModelsChangeToTheirRebuiltMeshes)
{
    // Three records: a model that baked, a house part (keeps its mesh) and a
    // model deleted while baking (its entity was cleared).
    yake::graphics::ISceneNode* node = scene().createSceneNode(Vector3(5, 0, 5), "chair1", Quaternion());
    yake::graphics::IEntity* chair = scene().createSceneEntity("chair.mesh", false);
    ASSERT_TRUE(scene().registerEntity(node, chair));
    const int id = scene().getModelId(chair);
    scene().setModelStatic(id, true);
    const std::size_t made = world->entities.size();

    // A record is matched to a model through word, which holds the old entity's address. All three
    // records point at the chair; the second is marked keepMesh and the third has no engine
    // entity.
    auto records = std::make_shared<UpdateBakedMessage::Records>(3);
    bake::EntParam& model = (*records)[0];
    model.word = reinterpret_cast<std::uintptr_t>(chair);
    model.entity = reinterpret_cast<Ogre::Entity*>(&model); // any non-null engine entity
    model.name = "chair_bake.mesh";
    model.subMeshes = {{0, "wood", "bake-chair1-0-wood", "m1"}, {1, "cloth", "bake-chair1-1-cloth", "m2"}};
    (*records)[1] = model;
    (*records)[1].keepMesh = 1;
    (*records)[2] = model;
    (*records)[2].entity = nullptr;

    // Only the first record is applied, and the call returns 1.
    EXPECT_EQ(scene().onUpdateBaked(std::make_shared<UpdateBakedMessage>(records)), 1);

    // The model keeps its id and node but gets a new entity made from the baked mesh. Sub-entity
    // materials are taken from each sub-mesh's third field, and the static flag carries over.
    yake::graphics::IEntity* baked = scene().getModelEntity(id);
    ASSERT_NE(baked, nullptr);
    ASSERT_NE(baked, chair);
    EXPECT_EQ(baked->getMeshName(), "chair_bake.mesh");
    EXPECT_TRUE(baked->isBaked());
    EXPECT_EQ(baked->getSubEntityMaterialName(0), "bake-chair1-0-wood");
    EXPECT_EQ(baked->getSubEntityMaterialName(1), "bake-chair1-1-cloth");
    EXPECT_EQ(scene().getModelNode(id), node);
    EXPECT_EQ(node->getAttachedEntities(), std::vector<yake::graphics::IEntity*>{baked});
    EXPECT_EQ(scene().getModelId(baked), id);
    EXPECT_TRUE(scene().isModelStatic(baked));
    // The old entity is destroyed and one new one is made, so the world's entity count is
    // unchanged. The applied record's engine entity is cleared, while the keepMesh record's is
    // left as it was.
    EXPECT_EQ(world->entitiesDestroyed, 1); // the old entity only
    EXPECT_EQ(world->entities.size(), made);  // one made, one destroyed
    EXPECT_EQ((*records)[0].entity, nullptr);
    EXPECT_NE((*records)[1].entity, nullptr); // house part untouched
    EXPECT_EQ(scene().registeredEntities().size(), 1u);
}

TEST_F(SceneContent, ModelWithoutItsBakedMeshKeepsItsMesh)
{
    yake::graphics::ISceneNode* node = scene().createSceneNode(Vector3(), "table1", Quaternion());
    yake::graphics::IEntity* table = scene().createSceneEntity("table.mesh", false);
    ASSERT_TRUE(scene().registerEntity(node, table));
    auto records = std::make_shared<UpdateBakedMessage::Records>(1);
    (*records)[0].word = reinterpret_cast<std::uintptr_t>(table);
    (*records)[0].entity = reinterpret_cast<Ogre::Entity*>(&(*records)[0]);
    (*records)[0].name = "table_bake.mesh"; // not in the world
    scene().onUpdateBaked(std::make_shared<UpdateBakedMessage>(records));
    EXPECT_EQ(scene().getModelEntity(scene().getModelId(table)), table);
    EXPECT_EQ(node->getAttachedEntities(), std::vector<yake::graphics::IEntity*>{table});
}

} // namespace

::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
