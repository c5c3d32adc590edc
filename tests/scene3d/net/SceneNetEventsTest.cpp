// The server's scene events applied to a fake scene.
#include "tests/scene3d/net/NetFixture.h"

#include <limits>

using namespace collab;
using yake::math::Quaternion;
using yake::math::Vector3;

using SceneEvents = NetFixture;

namespace {

// An add event from client 7 with uniform scale 2, which the scene is expected to show as (2, 2,
// 2).
s2cEvtAddModelMsg added(int netId, const std::string& name, Vector3 p)
{
    s2cEvtAddModelMsg m;
    m.modelId = netId;
    m.clientId = 7;
    m.resourceName = name;
    m.position = p;
    m.scale = 2;
    return m;
}

s2cEvtMoveModelMsg moved(int netId, Vector3 from, Vector3 to)
{
    s2cEvtMoveModelMsg m;
    m.netId = netId;
    m.from = from;
    m.to = to;
    return m;
}

} // namespace

TEST_F(SceneEvents, AddPlacesOrQueuesAndLaterEditsReachTheQueue)
{
    // sofa is in the library, so net id 30 is placed at once and drawn; chair is not, so net id 31
    // is queued in pending for fetching.
    scene.library["sofa"] = true;
    deliver(added(30, "sofa", {1, 0, 0}));
    ASSERT_EQ(scene.placed.count(30), 1u);
    EXPECT_EQ(scene.placed[30].scale, Vector3(2, 2, 2));
    EXPECT_EQ(scene.redraws, 1);

    deliver(added(31, "chair", {0, 0, 0}));
    ASSERT_EQ(scene.pending.count(31), 1u);
    EXPECT_EQ(scene.placed.count(31), 0u);
    // Edits of a queued model change its pending entry, so it appears with the pose and scale the
    // other clients already see once it is placed.
    deliver(moved(31, {0, 0, 0}, {5, 0, 0}));
    EXPECT_EQ(scene.pending[31].position, Vector3(5, 0, 0));
    s2cEvtModelRotateMsg turn;
    turn.netId = 31;
    // Length 2; expected stored as the unit quaternion (0, 0, 1, 0).
    turn.orientation = {0, 0, 2, 0}; // normalised on arrival
    deliver(turn);
    EXPECT_EQ(scene.pending[31].orientation, Quaternion(0, 0, 1, 0));
    s2cEvtModelScaleMsg scale;
    scale.netId = 31;
    scale.scale = 3;
    deliver(scale);
    EXPECT_EQ(scene.pending[31].scale, Vector3(3, 3, 3)) << "placed at the scale the others have";
    // Removal of a queued model marks its entry rather than erasing it.
    deliver(s2cEvtRemoveModelMsg(7, 31));
    EXPECT_TRUE(scene.pending[31].removed);
    // Only the placement of net id 30 redrew; edits of a queued model draw nothing.
    EXPECT_EQ(scene.redraws, 1);
}

TEST_F(SceneEvents, EditsOfPlacedModels)
{
    // Local model 1 bound to net id 10 by the fixture.
    model(1, 10, {0, 0, 0});
    scene.models[1].scale = 0.5f;
    // The from position (1, 1, 1) does not match where the model stands; the to position is taken
    // anyway.
    deliver(moved(10, {1, 1, 1}, {2, 3, 4}));
    EXPECT_EQ(scene.models[1].position, Vector3(2, 3, 4)) << "the second position";
    s2cEvtModelScaleMsg scale;
    scale.netId = 10;
    scale.scale = 2;
    deliver(scale);
    EXPECT_FLOAT_EQ(scene.models[1].scale, 2);
    s2cEvtModelPropertyChangeMsg property;
    property.netId = 10;
    property.isStatic = true;
    property.castShadows = false;
    deliver(property);
    EXPECT_TRUE(scene.models[1].isStatic);
    EXPECT_FALSE(scene.models[1].shadow);
    // A remote removal must redraw on its own, once.
    const int redraws = scene.redraws;
    deliver(s2cEvtRemoveModelMsg(7, 10));
    EXPECT_FALSE(scene.hasModel(1));
    EXPECT_EQ(scene.redraws, redraws + 1) << "gone from the screen without other input";
    int local = 0;
    // The net id is forgotten with the model, so later events for 10 reach nothing.
    EXPECT_FALSE(net.localIdOf(10, local));
}

TEST_F(SceneEvents, UnknownIdsAndHostileValuesAreIgnored)
{
    model(1, 10, {1, 1, 1});
    // Local id 0 is bound too, so an unknown net id that fell back to a default local id of 0
    // would show as a change of this model.
    model(0, 11, {7, 7, 7}); // what a map's default 0 would reach
    const float nan = std::numeric_limits<float>::quiet_NaN();
    s2cEvtModelScaleMsg badScale;
    badScale.netId = 10;
    // A scale of 0, a zero quaternion, a NaN coordinate and a coordinate of 2e6 are each refused;
    // none changes model 1.
    badScale.scale = 0;
    s2cEvtModelScaleMsg unknownScale;
    unknownScale.netId = 99;
    unknownScale.scale = 2;
    s2cEvtModelRotateMsg zeroTurn;
    zeroTurn.netId = 10;
    zeroTurn.orientation = Quaternion::ZERO;
    s2cEvtModelPropertyChangeMsg unknownProperty;
    unknownProperty.netId = 99;
    EvtModelTextureChangeMsg unknownPart;
    unknownPart.netId = 99;
    s2cEvtAddModelMsg badName = added(40, "../x", {0, 0, 0});
    // The resource exists in the library, yet the name with a path step is refused, so nothing is
    // placed for net id 40.
    scene.library["../x"] = true;
    // Every event goes through the NetEvent base type, as the network layer hands them over.
    const yake::net::NetEvent* events[] = {
        &badScale, &unknownScale, &zeroTurn, &unknownProperty, &unknownPart, &badName,
    };
    for (const auto* e : events)
        deliver(*e);
    deliver(moved(10, {0, 0, 0}, {nan, 0, 0}));
    deliver(moved(10, {0, 0, 0}, {0, 2e6f, 0}));
    deliver(s2cEvtModelLockAndUnlockMsg(7, 99, true));
    deliver(s2cEvtModelLockResultMsg(5, 99, true));
    // A confirmation for local id 77, which has no model, must not bind net id 500.
    deliver(s2cEvtAddModelConMsg(5, 77, 500)); // no such local model
    EXPECT_EQ(scene.models[1].position, Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(scene.models[1].scale, 1);
    EXPECT_EQ(scene.models[1].orientation, Quaternion::IDENTITY);
    EXPECT_EQ(scene.models[0].position, Vector3(7, 7, 7));
    EXPECT_FLOAT_EQ(scene.models[0].scale, 1);
    EXPECT_TRUE(scene.placed.empty());
    EXPECT_TRUE(scene.parts.empty());
    // No net record was created for local id 0 by the stray ids.
    EXPECT_EQ(net.record(0), nullptr);
    int local = 0;
    EXPECT_FALSE(net.localIdOf(500, local));
}

TEST_F(SceneEvents, AddConfirmationMapsIds)
{
    // Creates local model 3 with no net id; tryLock answers -1 for it until the add confirmation
    // binds net id 300, then 1.
    scene.models[3];
    EXPECT_EQ(net.tryLock(3), -1);
    deliver(s2cEvtAddModelConMsg(5, 3, 300));
    int netId = 0;
    ASSERT_TRUE(net.netIdOf(3, netId));
    EXPECT_EQ(netId, 300);
    EXPECT_EQ(net.tryLock(3), 1);
}

TEST_F(SceneEvents, LockOfAnotherClient)
{
    model(1, 10, {1, 0, 0});
    // Another client's lock puts the record in HeldElsewhere and makes isLocked true; its release
    // returns it to Free so this side can lock again.
    lockedElsewhere(10, true);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::HeldElsewhere);
    EXPECT_TRUE(net.isLocked(1));
    lockedElsewhere(10, false);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
    EXPECT_EQ(net.tryLock(1), 1);

    // A move made here while another takes it goes back.
    scene.models[1].position = {3, 0, 0};
    // The local move to (3, 0, 0) is sent, and when another client takes the lock the model goes
    // back to (1, 0, 0), the last shared position.
    net.sendMove(1, false);
    lockedElsewhere(10, true);
    EXPECT_EQ(scene.models[1].position, Vector3(1, 0, 0));
}

TEST_F(SceneEvents, JoinUploadsOnlyWhenFirst)
{
    // Scale 2 here must go out as (2, 2, 2) in the uploaded record.
    scene.models[1] = {{1, 2, 3}, Quaternion::IDENTITY, 2, true, false};
    scene.parts[50] = {"brick.jpg", 0.5f, 0.5f, 0, 0.1f, 0};
    net.setNameMaps({{"m1", 1}}, {{"wall", 50}});
    // With third argument 1 nothing is sent; with 0 this side uploads its whole scene as one
    // message, whose id sentIds reports as 52.
    deliver(s2cEvtClientAddSuccessMsg("room", 3, 1));
    EXPECT_TRUE(sent.empty());
    deliver(s2cEvtClientAddSuccessMsg("room", 3, 0));
    ASSERT_EQ(sentIds(), (std::vector<int>{52}));
    const auto& data = sentAt<s2cEvtSceneDataMsg>(0);
    EXPECT_EQ(data.sceneName, "room");
    // The header carries the second argument of the success message.
    EXPECT_EQ(data.header, 3);
    ASSERT_EQ(data.models.size(), 1u);
    EXPECT_EQ(data.models[0].nodeName, "m1");
    EXPECT_EQ(data.models[0].scale, Vector3(2, 2, 2));
    // The upload lists existing models only; added stays empty.
    EXPECT_TRUE(data.added.empty());
    ASSERT_EQ(data.surfaces.size(), 1u);
    EXPECT_EQ(data.surfaces[0].texture.textureName, "brick.jpg");
    EXPECT_FLOAT_EQ(data.surfaces[0].texture.offsetU, 0.1f);
}

TEST_F(SceneEvents, SceneDataTakesOverTheSharedState)
{
    // The net layer starts inactive; the scene data must switch it on.
    net.setActive(false);
    scene.models[1].scale = 0.5f;
    scene.models[2];
    net.setNameMaps({{"m1", 1}, {"m2", 2}}, {{"wall", 50}});
    scene.library["lamp"] = true;
    s2cEvtSceneDataMsg data;
    data.header = 4;
    SceneModelRecord kept;
    kept.netId = 100;
    kept.nodeName = "m1";
    kept.position = {5, 0, 0};
    kept.scale = {2, 2, 2};
    SceneModelRecord gone = kept;
    gone.netId = 101;
    gone.nodeName = "m2";
    // Locked marks m2 as removed in the session, so local model 2 goes.
    gone.locked = true;
    SceneModelRecord stranger = kept;
    // A copy of kept under an unknown node name with the same net id 100; it is ignored, and
    // localIdOf(100) still gives 1.
    stranger.nodeName = "nobody";
    data.models = {kept, gone, stranger};
    SceneModelRecord lamp;
    lamp.netId = 102;
    lamp.nodeName = "lamp";
    SceneModelRecord missing = lamp;
    missing.netId = 103;
    missing.nodeName = "desk";
    // Models added in the session: lamp is in the library and is placed, desk is not and is
    // queued.
    data.added = {lamp, missing};
    SceneSurfaceRecord wall;
    wall.id = 200;
    // The record matches local part 50 through "wall" in the surface name map and brings its
    // texture.
    wall.nodeName = "wall";
    wall.texture.textureName = "tile.jpg";
    data.surfaces = {wall};
    data.syncCounts();
    deliver(data);

    EXPECT_EQ(scene.models[1].position, Vector3(5, 0, 0));
    EXPECT_FLOAT_EQ(scene.models[1].scale, 2);
    EXPECT_FALSE(scene.hasModel(2));
    int local = 0;
    ASSERT_TRUE(net.localIdOf(100, local));
    EXPECT_EQ(local, 1);
    EXPECT_EQ(scene.placed.count(102), 1u);
    EXPECT_EQ(scene.pending.count(103), 1u) << "a missing resource is fetched";
    EXPECT_EQ(scene.parts[50].textureName, "tile.jpg");
    ASSERT_TRUE(net.localIdOf(200, local));
    EXPECT_EQ(local, 50);
    // The header 4 became this side's client id.
    EXPECT_EQ(net.clientId(), 4);
    EXPECT_TRUE(net.isActive());
    EXPECT_TRUE(scene.joined);

    // A texture changed elsewhere is drawn at once, like a move or a delete.
    EvtModelTextureChangeMsg texture;
    texture.netId = 200;
    // An empty texture name is applied as it is.
    texture.texture = {"", 1, 1, 0, 0, 0};
    const int redraws = scene.redraws;
    deliver(texture);
    EXPECT_EQ(scene.parts[50].textureName, "");
    EXPECT_EQ(scene.redraws, redraws + 1) << "drawn without other input";
}
