// The server's shared scenes and talk apart from the network: who gets what,
// and a table of hostile client messages with their outcome.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/SceneMessages.h"
#include "collab/TalkMessages.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "tools/collab_server/SharedScenes.h"

using namespace collab;
using collab_server::SharedScenes;
using EventPtr = yake::net::INetEventConnection::EventPtr;

namespace {

// One captured send: the peer it went to, and the event as decoded from its encoded bytes.
struct Delivery {
    SharedScenes::PeerId peer;
    EventPtr event;
};

class Server : public ::testing::Test
{
protected:
    // Declared before scenes, so codec and out exist when scenes is built. The messages are
    // registered in SetUp, before any send.
    yake::net::NetEventConnection codec;
    std::vector<Delivery> out;
    // Every send is encoded and then decoded through codec, so tests see events as a client would
    // after the wire. An event that fails to encode fails the test.
    SharedScenes scenes{[this](SharedScenes::PeerId peer, const yake::net::NetEvent& e, yake::net::ChannelId) {
        yake::net::IPacketConnection::Bytes bytes;
        ASSERT_TRUE(yake::net::NetEventConnection::encode(e, bytes));
        out.push_back({peer, codec.decode(bytes)});
    }};

    void SetUp() override
    {
        ISceneNetService::registerMessages(codec);
        registerTalkMessages(codec);
    }

    // Ids of all events sent to peer, in send order.
    std::vector<int> idsTo(SharedScenes::PeerId peer) const
    {
        std::vector<int> ids;
        for (const auto& d : out)
            if (d.peer == peer)
                ids.push_back(d.event->id());
        return ids;
    }

    // Returns the newest event sent to peer with this id. Throws if there is none, and
    // dynamic_cast throws if that event is not a T.
    template <class T>
    const T& last(SharedScenes::PeerId peer, int id) const
    {
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (it->peer == peer && it->event->id() == id)
                return dynamic_cast<const T&>(*it->event);
        throw std::runtime_error("no such delivery");
    }

    // Peers 1..n logged in as clients 1..n; peer 1 uploads one model "m1"
    // and one surface, the others join after.
    void sharedRoom(int n)
    {
        // In a fresh fixture, login order gives peer p client id p, which lockOf and the tests'
        // client ids rely on.
        for (int p = 1; p <= n; ++p)
            scenes.logIn(p, "user" + std::to_string(p));
        scenes.onEvent(1, c2sEvtNetClientAddMsg("room::secret", "ignored"));
        s2cEvtSceneDataMsg data;
        data.models.resize(1);
        data.models[0].nodeName = "m1";
        data.surfaces.resize(1);
        data.surfaces[0].nodeName = "wall";
        data.syncCounts();
        scenes.onEvent(1, data);
        for (int p = 2; p <= n; ++p)
            scenes.onEvent(p, c2sEvtNetClientAddMsg("room::secret", "x"));
        // Drops the join and upload traffic so each test checks only its own deliveries.
        out.clear();
    }

    // Net id 1 is m1, 2 the wall.
    c2sEvtModelLockAndUnlockMsg lockOf(int client, int net, bool lock = true)
    {
        return c2sEvtModelLockAndUnlockMsg(client, net, lock);
    }
};

} // namespace

TEST_F(Server, FirstUploadsLaterJoinersGetTheState)
{
    scenes.logIn(1, "ann");
    scenes.logIn(2, "bo");
    scenes.logIn(3, "cy");
    out.clear();
    scenes.onEvent(1, c2sEvtNetClientAddMsg("room::pw", "ann"));
    // The first joiner gets only 51, with upload 0, and must send the scene. Upload 0 is also what
    // bo gets once ann leaves in the next test.
    ASSERT_EQ(idsTo(1), (std::vector<int>{51}));
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(1, 51).upload, 0);
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(1, 51).sceneName, "room");
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(1, 51).header, 1);

    scenes.onEvent(2, c2sEvtNetClientAddMsg("room::pw", "bo"));
    EXPECT_TRUE(idsTo(2).empty()) << "joiners wait for the upload";
    scenes.onEvent(3, c2sEvtNetClientAddMsg("room::other", "cy"));
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(3, 51).upload, 0) << "another password, another scene";

    s2cEvtSceneDataMsg data;
    data.models.resize(2);
    data.models[0].nodeName = "m1";
    data.models[1].nodeName = "m2";
    data.surfaces.resize(1);
    data.surfaces[0].nodeName = "wall";
    data.syncCounts();
    scenes.onEvent(1, data);
    // Net ids follow the upload's order: m1 is 1, m2 is 2, and the wall gets 3, after the models.
    const auto& back = last<s2cEvtSceneDataMsg>(1, 52);
    ASSERT_EQ(back.models.size(), 2u);
    EXPECT_EQ(back.models[0].netId, 1);
    EXPECT_EQ(back.models[1].netId, 2);
    EXPECT_EQ(back.surfaces.at(0).id, 3);
    EXPECT_EQ(back.header, 1);
    // bo's join, held until now, is answered with 51 (upload 1) and the scene as 52. The header is
    // 2 for him, against 1 for ann.
    EXPECT_EQ(idsTo(2), (std::vector<int>{51, 52}));
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(2, 51).upload, 1);
    EXPECT_EQ(last<s2cEvtSceneDataMsg>(2, 52).header, 2);

    // An add, a held lock and a removal show in a late joiner's state.
    c2sEvtAddModelMsg add;
    add.modelId = 77;
    add.clientId = 2;
    add.resourceName = "sofa";
    scenes.onEvent(2, add);
    // The adder gets 48, which pairs its local id 77 with new net id 4, the next after 1 to 3. ann
    // gets 47 with net id 4.
    EXPECT_EQ(last<s2cEvtAddModelConMsg>(2, 48).localId, 77);
    EXPECT_EQ(last<s2cEvtAddModelConMsg>(2, 48).netId, 4);
    EXPECT_EQ(last<AddModelMsg>(1, 47).modelId, 4);
    // ann locks and removes m2 (net 2), and bo locks m1 (net 1); all of this must reach di.
    scenes.onEvent(1, lockOf(1, 2));
    scenes.onEvent(1, c2sEvtRemoveModelMsg(1, 2));
    scenes.onEvent(2, lockOf(2, 1));
    scenes.logIn(4, "di");
    out.clear();
    scenes.onEvent(4, c2sEvtNetClientAddMsg("room::pw", "di"));
    // A late joiner gets 51, the scene as 52, then one 58 for bo's lock on m1. The removed m2
    // shows only as locked in the scene data.
    EXPECT_EQ(idsTo(4), (std::vector<int>{51, 52, 58}));
    const auto& state = last<s2cEvtSceneDataMsg>(4, 52);
    ASSERT_EQ(state.models.size(), 2u);
    EXPECT_FALSE(state.models[0].locked);
    EXPECT_TRUE(state.models[1].locked) << "removed";
    ASSERT_EQ(state.added.size(), 1u);
    EXPECT_EQ(state.added[0].nodeName, "sofa");
    EXPECT_EQ(last<LockMsg>(4, 58).netId, 1);
    EXPECT_EQ(last<LockMsg>(4, 58).clientId, 2);
}

TEST_F(Server, UploaderLeavingHandsTheUploadOn)
{
    scenes.logIn(1, "ann");
    scenes.logIn(2, "bo");
    scenes.onEvent(1, c2sEvtNetClientAddMsg("room::pw", "ann"));
    scenes.onEvent(2, c2sEvtNetClientAddMsg("room::pw", "bo"));
    out.clear();
    scenes.onEvent(1, c2sEvtNetClientLeaveMsg(99)); // the sender leaves, whatever id it names
    // The remaining peer is sent 51 again with upload 0, so the upload passes to bo.
    EXPECT_EQ(idsTo(2), (std::vector<int>{51}));
    EXPECT_EQ(last<s2cEvtClientAddSuccessMsg>(2, 51).upload, 0);
}

TEST_F(Server, LocksAndEditsRelayNeverEcho)
{
    sharedRoom(3);
    scenes.onEvent(1, lockOf(1, 1));
    // The locker gets only the answer 59; the other peers get the lock as 58.
    EXPECT_EQ(idsTo(1), (std::vector<int>{59}));
    EXPECT_TRUE(last<LockMsg>(1, 59).lock);
    EXPECT_EQ(idsTo(2), (std::vector<int>{58}));
    scenes.onEvent(2, lockOf(2, 1));
    EXPECT_FALSE(last<LockMsg>(2, 59).lock) << "held by client 1";

    c2sEvtModelMoveMsg move;
    move.clientId = 1;
    move.netId = 1;
    move.to = {3, 0, 0};
    scenes.onEvent(1, move);
    // Peer 3 gets the move as 50, with the position unchanged.
    EXPECT_EQ(last<MoveModelMsg>(3, 50).to, yake::math::Vector3(3, 0, 0));
    EXPECT_EQ(idsTo(1), (std::vector<int>{59})) << "never echoed";

    scenes.logOut(1); // a drop frees its locks
    // ann's drop sends bo 58 with lock false for m1, and 84 naming client 1. After that, bo's own
    // lock succeeds.
    EXPECT_FALSE(last<LockMsg>(2, 58).lock);
    EXPECT_EQ(last<s2cEvtClientDisconnectMsg>(2, 84).clientId, 1);
    out.clear();
    scenes.onEvent(2, lockOf(2, 1));
    EXPECT_TRUE(last<LockMsg>(2, 59).lock);
}

TEST_F(Server, EveryTextureChangeGoesBackToItsSender)
{
    // Texture changes take no lock: each client gets every change in the
    // server's order, its own too, so the last it applies is the scene's.
    // bo's two quick changes after lin's: were only the first echoed, that
    // echo (in flight while bo made his second) would leave bo with tile.
    sharedRoom(3);
    // Builds a texture change for net id 2, the wall, which is the only surface in sharedRoom.
    auto change = [](int client, const std::string& name) {
        EvtModelTextureChangeMsg m;
        m.clientId = client;
        m.netId = 2;
        m.texture.textureName = name;
        return m;
    };
    auto texturesTo = [&](SharedScenes::PeerId peer) {
        std::vector<std::string> names;
        for (const auto& d : out)
            if (d.peer == peer && d.event->id() == 90)
                names.push_back(dynamic_cast<const EvtModelTextureChangeMsg&>(*d.event).texture.textureName);
        return names;
    };
    out.clear();
    scenes.onEvent(1, change(1, "oak.jpg"));
    scenes.onEvent(2, change(2, "tile.png"));
    scenes.onEvent(2, change(2, "brick.png"));
    const std::vector<std::string> order{"oak.jpg", "tile.png", "brick.png"};
    // All three peers, senders included, get the three changes in the order the server took them.
    for (SharedScenes::PeerId peer : {1u, 2u, 3u})
        EXPECT_EQ(texturesTo(peer), order) << "peer " << peer;
}

TEST_F(Server, HostileMessagesAndTheirOutcome)
{
    sharedRoom(2);
    // With client 2 holding m1, every edit of m1 by client 1 below is one made without the lock.
    scenes.onEvent(2, lockOf(2, 1)); // client 2 holds m1
    out.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    c2sEvtModelMoveMsg moveOfAnother;
    moveOfAnother.clientId = 1;
    moveOfAnother.netId = 1;
    c2sEvtModelMoveMsg moveNamingAnother;
    moveNamingAnother.clientId = 2;
    moveNamingAnother.netId = 1;
    c2sEvtModelMoveMsg nanMove = moveOfAnother;
    nanMove.to = {nan, 0, 0};
    c2sEvtModelScaleMsg hugeScale;
    hugeScale.clientId = 1;
    hugeScale.netId = 1;
    hugeScale.scale = 1e9f;
    c2sEvtModelRotateMsg zeroTurn;
    zeroTurn.clientId = 1;
    zeroTurn.netId = 1;
    zeroTurn.orientation = yake::math::Quaternion::ZERO;
    c2sEvtAddModelMsg pathAdd;
    pathAdd.clientId = 1;
    pathAdd.resourceName = "../../x";
    EvtModelTextureChangeMsg notSurface;
    notSurface.clientId = 1;
    notSurface.netId = 1;
    EvtModelTextureChangeMsg badTexture;
    badTexture.clientId = 1;
    badTexture.netId = 2;
    badTexture.texture.textureName = "/etc/passwd";
    // Empty scene data from peer 1, which has already uploaded.
    s2cEvtSceneDataMsg secondUpload;
    c2sEvtModelPropertyChangeMsg propertyWithoutLock;
    propertyWithoutLock.clientId = 1;
    propertyWithoutLock.netId = 1;

    // toSender and toOther list the ids expected at the sender and at peer 2. An empty toSender
    // means a silent refusal, which must raise refusals() by one.
    struct Case {
        const char* name;
        SharedScenes::PeerId peer;
        const yake::net::NetEvent* event;
        std::vector<int> toSender, toOther;
    };
    const c2sEvtModelLockAndUnlockMsg unlockOfAnother(1, 1, false);
    const c2sEvtModelLockAndUnlockMsg lockNamingAnother(2, 1, true);
    const c2sEvtModelLockAndUnlockMsg lockOfUnknown(1, 999, true);
    const c2sEvtRemoveModelMsg removeWithoutLock(1, 1);
    const c2sEvtTalkMsg talkNamingAnother(2, -1, "hi");
    // 64 * 1024 + 1 = 65537 bytes, one over 64 KiB.
    const c2sEvtTalkMsg talkTooLong(1, -1, std::string(64 * 1024 + 1, 'a'));
    const c2sEvtTalkMsg talkToNobody(1, 42, "hi");
    // 1025 bytes, one over 1 KiB.
    const c2sEvtNetClientAddMsg longKey(std::string(1025, 'k'), "ann");
    c2sEvtAddModelMsg longName;
    longName.clientId = 1;
    longName.resourceName = std::string(296, 'r') + ".xml"; // 300 bytes
    s2cEvtAddModelMsg serverOnly;
    serverOnly.clientId = 1;
    serverOnly.resourceName = "chair.mesh";
    EvtModelTextureChangeMsg textureNamingAnother;
    textureNamingAnother.clientId = 2;
    textureNamingAnother.netId = 2;
    // Empty scene data from peer 2, a joiner that was not asked to upload.
    s2cEvtSceneDataMsg joinerUpload;
    // Client 3 is logged in below but never joins a scene.
    c2sEvtModelPropertyChangeMsg outsideScene;
    outsideScene.clientId = 3;
    outsideScene.netId = 1;
    // A logged-in client in no scene.
    scenes.logIn(3, "user3");
    out.clear();
    const Case cases[] = {
        {"move of a model another holds", 1, &moveOfAnother, {}, {}},
        {"move naming another client", 1, &moveNamingAnother, {}, {}},
        {"non-finite position", 1, &nanMove, {}, {}},
        {"scale over 1000", 1, &hugeScale, {}, {}},
        {"zero quaternion", 1, &zeroTurn, {}, {}},
        {"resource name with folders", 1, &pathAdd, {}, {}},
        {"texture of a model, not a surface", 1, &notSurface, {}, {}},
        {"texture name with folders", 1, &badTexture, {}, {}},
        {"second scene data", 1, &secondUpload, {}, {}},
        {"property change without the lock", 1, &propertyWithoutLock, {}, {}},
        {"unlock of another's lock", 1, &unlockOfAnother, {}, {}},
        {"lock naming another client", 1, &lockNamingAnother, {}, {}},
        {"lock of an unknown model is refused", 1, &lockOfUnknown, {59}, {}},
        {"remove without the lock", 1, &removeWithoutLock, {}, {}},
        {"talk naming another sender", 1, &talkNamingAnother, {}, {}},
        {"talk over 64 KiB", 1, &talkTooLong, {}, {}},
        {"talk to an unknown client", 1, &talkToNobody, {}, {}},
        {"join key over 1 KiB", 1, &longKey, {}, {}},
        {"scene event before a login", 9, &moveOfAnother, {}, {}},
        {"scene event outside a scene", 3, &outsideScene, {}, {}},
        {"resource name of 300 bytes", 1, &longName, {}, {}},
        {"a message only the server sends", 1, &serverOnly, {}, {}},
        {"texture naming another client", 1, &textureNamingAnother, {}, {}},
        {"scene data from a joiner", 2, &joinerUpload, {}, {}},
    };
    for (const Case& c : cases) {
        out.clear();
        const std::size_t refusedBefore = scenes.refusals();
        scenes.onEvent(c.peer, *c.event);
        // Peer 2 is also checked when it is the sender, so the joiner-upload case expects nothing
        // there either.
        EXPECT_EQ(idsTo(c.peer), c.toSender) << c.name;
        EXPECT_EQ(idsTo(2), c.toOther) << c.name;
        if (c.toSender.empty()) {
            EXPECT_EQ(scenes.refusals(), refusedBefore + 1) << c.name;
        } else {
            EXPECT_FALSE(last<LockMsg>(c.peer, 59).lock) << c.name;
        }
        // No hostile message may cost peer 1 its login.
        EXPECT_TRUE(scenes.loggedIn(1)) << c.name << ": connection kept";
    }
}

TEST_F(Server, TalkPublicAndPrivate)
{
    scenes.logIn(1, "ann");
    // A first login gets 83 with an empty list of other clients.
    EXPECT_EQ(last<s2cEvtClientListMsg>(1, 83).clients.size(), 0u);
    scenes.logIn(2, "bo");
    // Earlier clients hear of bo by name in 82. bo's own 83 lists one other client and gives his
    // id as 2.
    EXPECT_EQ(last<s2cEvtNewClientMsg>(1, 82).name, "bo");
    EXPECT_EQ(last<s2cEvtClientListMsg>(2, 83).ownId, 2);
    ASSERT_EQ(last<s2cEvtClientListMsg>(2, 83).clients.size(), 1u);
    scenes.logIn(3, "cy");
    out.clear();

    scenes.onEvent(1, c2sEvtTalkMsg(1, -1, "hello"));
    // The sender gets no copy, and each listener's copy carries its own client id as receiverId.
    EXPECT_EQ(idsTo(1), std::vector<int>{});
    EXPECT_EQ(idsTo(2), (std::vector<int>{81}));
    EXPECT_EQ(idsTo(3), (std::vector<int>{81}));
    EXPECT_TRUE(last<s2cEvtTalkMsg>(3, 81).isPublic);
    EXPECT_EQ(last<s2cEvtTalkMsg>(3, 81).receiverId, 3);
    EXPECT_EQ(last<s2cEvtTalkMsg>(3, 81).senderId, 1);

    out.clear();
    scenes.onEvent(1, c2sEvtTalkMsg(1, 3, "psst"));
    // A private line to client 3 reaches only peer 3.
    EXPECT_EQ(idsTo(2), std::vector<int>{});
    EXPECT_FALSE(last<s2cEvtTalkMsg>(3, 81).isPublic);
    EXPECT_EQ(last<s2cEvtTalkMsg>(3, 81).text, "psst");

    scenes.logOut(2);
    EXPECT_EQ(last<s2cEvtClientDisconnectMsg>(1, 84).clientId, 2);
    scenes.logIn(2, "bo");
    // Ids 1 to 3 were already given out, so bo's new login gets 4, not his old 2.
    EXPECT_EQ(scenes.clientIdOf(2), 4) << "ids are never reused";
}
