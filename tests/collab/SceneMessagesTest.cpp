// The scene and talk messages written out by hand in wire order: client and
// server share these classes, so a loopback test could not catch a wrong order.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/SceneMessages.h"
#include "collab/TalkMessages.h"

using Bytes = std::vector<std::uint8_t>;
using namespace collab;

namespace {

// Packs one event, checks that pack reports expectOk, and returns the bytes written once the
// writer is flushed. Tests that expect failure pass false and then look at what was written.
Bytes packed(const yake::net::NetEvent& e, bool expectOk = true)
{
    Bytes out;
    yake::net::BitWriter w(out);
    EXPECT_EQ(e.pack(w), expectOk);
    w.flush();
    return out;
}

// Appends v as four bytes, lowest byte first, so 3 gives 03 00 00 00 and -1 gives ff ff ff ff. The
// cast to unsigned keeps the shifts well defined for negative values.
void i32(Bytes& b, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// Writes the float's bit pattern through i32, so 1.0f becomes 0x3f800000, stored as 00 00 80 3f.
void f32(Bytes& b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    i32(b, static_cast<std::int32_t>(bits));
}

// A string is a four-byte length followed by its raw bytes with no terminator, so "sofa" takes 8
// bytes.
void str(Bytes& b, const std::string& s)
{
    i32(b, static_cast<std::int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Reads a message of type T from hand-made bytes and requires every byte to be consumed, so a
// reader that skips or leaves out a field fails here.
template <class T>
T unpacked(const Bytes& bytes)
{
    T msg;
    yake::net::BitReader r(bytes);
    EXPECT_TRUE(msg.unpack(r));
    EXPECT_EQ(r.remainingBytes(), 0u);
    return msg;
}

} // namespace

// Orientation is left unset, and its default is written as x, y, z, w, which is 0, 0, 0, 1. The
// server-side class then reads it back as the identity.
TEST(SceneMessages, RotateWritesIdentityAsXyzw)
{
    c2sEvtModelRotateMsg msg;
    msg.clientId = 3;
    msg.netId = 9;
    Bytes expected;
    i32(expected, 3);
    i32(expected, 9);
    for (float f : {0.f, 0.f, 0.f, 1.f})
        f32(expected, f);
    EXPECT_EQ(msg.id(), 46);
    EXPECT_EQ(packed(msg), expected);
    auto back = unpacked<s2cEvtModelRotateMsg>(expected);
    EXPECT_EQ(back.orientation, yake::math::Quaternion::IDENTITY);
}

// The bytes are two ints, the resource name, then eight floats: the position, the four orientation
// values, and the scale. The same bytes must decode through the s2c class.
TEST(SceneMessages, AddModelFieldOrder)
{
    c2sEvtAddModelMsg msg;
    msg.modelId = 12;
    msg.clientId = 2;
    msg.resourceName = "sofa";
    msg.position = {1, 2, 3};
    msg.orientation = {0.5f, 0.5f, 0.5f, 0.5f};
    msg.scale = 2;
    Bytes expected;
    i32(expected, 12);
    i32(expected, 2);
    str(expected, "sofa");
    for (float f : {1.f, 2.f, 3.f, 0.5f, 0.5f, 0.5f, 0.5f, 2.f})
        f32(expected, f);
    EXPECT_EQ(packed(msg), expected);
    auto back = unpacked<s2cEvtAddModelMsg>(expected);
    EXPECT_EQ(back.id(), 47);
    EXPECT_EQ(back.modelId, 12);
    EXPECT_EQ(back.resourceName, "sofa");
    EXPECT_EQ(back.position, yake::math::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(back.scale, 2);
}

// The bytes are built by hand first. The c2s class must then write exactly those bytes from the
// values the s2c class read.
TEST(SceneMessages, MoveReadsLockTimeThenCurrentPosition)
{
    Bytes bytes;
    i32(bytes, 4);
    i32(bytes, 8);
    for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f})
        f32(bytes, f);
    auto back = unpacked<s2cEvtMoveModelMsg>(bytes);
    EXPECT_EQ(back.clientId, 4);
    EXPECT_EQ(back.netId, 8);
    EXPECT_EQ(back.from, yake::math::Vector3(1, 2, 3));
    EXPECT_EQ(back.to, yake::math::Vector3(4, 5, 6));
    c2sEvtModelMoveMsg out;
    out.clientId = 4;
    out.netId = 8;
    out.from = back.from;
    out.to = back.to;
    EXPECT_EQ(packed(out), bytes);
}

// Each case lists the 32-bit values its message must write, in order. Bools take a full four bytes
// as 0 or 1, and the float scale 1 appears as its bit pattern.
TEST(SceneMessages, SmallMessagesFieldOrder)
{
    struct Case {
        const char* name;
        Bytes got;
        std::vector<std::int32_t> ints;
    };
    c2sEvtModelPropertyChangeMsg property;
    property.clientId = 1;
    property.netId = 2;
    property.isStatic = false;
    property.castShadows = true;
    c2sEvtModelScaleMsg scale;
    scale.clientId = 5;
    scale.netId = 6;
    scale.scale = 1; // 0x3f800000
    const Case cases[] = {
        {"55 static false shadow true", packed(property), {1, 2, 0, 1}},
        {"57 lock", packed(c2sEvtModelLockAndUnlockMsg(3, 4, true)), {3, 4, 1}},
        {"43 remove", packed(c2sEvtRemoveModelMsg(7, 8)), {7, 8}},
        {"41 leave", packed(c2sEvtNetClientLeaveMsg(9)), {9}},
        {"48 add con", packed(s2cEvtAddModelConMsg(1, 2, 3)), {1, 2, 3}},
        {"45 scale", packed(scale), {5, 6, 0x3f800000}},
        {"84 disconnect", packed(s2cEvtClientDisconnectMsg(1, 2)), {1, 2}},
    };
    for (const Case& c : cases) {
        Bytes expected;
        for (auto v : c.ints)
            i32(expected, v);
        EXPECT_EQ(c.got, expected) << c.name;
    }
}

// Both the join request and its reply are two strings or a string and ints, each checked against
// hand-built bytes in wire order.
TEST(SceneMessages, JoinAndJoinedFieldOrder)
{
    Bytes expected;
    str(expected, "room::pw");
    str(expected, "ann");
    EXPECT_EQ(packed(c2sEvtNetClientAddMsg("room::pw", "ann")), expected);

    Bytes joined;
    str(joined, "room");
    i32(joined, 4);
    i32(joined, 1);
    auto back = unpacked<s2cEvtClientAddSuccessMsg>(joined);
    EXPECT_EQ(back.sceneName, "room");
    EXPECT_EQ(back.header, 4);
    EXPECT_EQ(back.upload, 1);
}

// An empty texture name is written as a bare zero length with no bytes after it, and the message
// still counts as sane. The five numbers that follow are all written as floats.
TEST(SceneMessages, TextureChangeWithEmptyName)
{
    EvtModelTextureChangeMsg msg;
    msg.clientId = 1;
    msg.netId = 30;
    msg.texture = {"", 1, 2, 0, 0.5f, 0.25f};
    Bytes expected;
    i32(expected, 1);
    i32(expected, 30);
    i32(expected, 0);
    for (float f : {1.f, 2.f, 0.f, 0.5f, 0.25f})
        f32(expected, f);
    EXPECT_EQ(packed(msg), expected);
    EXPECT_TRUE(msg.sane());
}

namespace {

// Two models, only the second one locked, and one surface. syncCounts then fills the count fields
// from the vectors, as the next test checks.
s2cEvtSceneDataMsg sceneData()
{
    s2cEvtSceneDataMsg msg;
    msg.sceneName = "room";
    msg.header = 2;
    SceneModelRecord a;
    a.netId = 1;
    a.nodeName = "m1";
    SceneModelRecord b = a;
    b.netId = 2;
    b.nodeName = "m2";
    b.locked = true;
    msg.models = {a, b};
    SceneSurfaceRecord s;
    s.id = 7;
    s.nodeName = "wall";
    s.texture.textureName = "brick.jpg";
    msg.surfaces = {s};
    msg.syncCounts();
    return msg;
}

} // namespace

TEST(SceneMessages, SceneDataCountsMustMatch)
{
    s2cEvtSceneDataMsg msg = sceneData();
    EXPECT_EQ(msg.modelCount, 2);
    EXPECT_EQ(msg.addedCount, 0);
    EXPECT_EQ(msg.surfaceCount, 1);
    // The expression adds up to 177 bytes: 16 for the name, header and count, 54 per model record,
    // 8 for the next two counts, and 45 for the surface. The surface's 45 bytes include a 9-byte
    // "brick.jpg" and five floats.
    Bytes bytes = packed(msg);
    // Name, header, count, 2 × 56-byte records, count, count, one surface.
    EXPECT_EQ(bytes.size(), 8u + 4 + 4 + 2 * (4 + 4 + 2 + 12 + 16 + 12 + 4) + 4 + 4 + (4 + 4 + 4 + 4 + 9 + 20));
    auto back = unpacked<s2cEvtSceneDataMsg>(bytes);
    ASSERT_EQ(back.models.size(), 2u);
    EXPECT_FALSE(back.models[0].locked);
    EXPECT_TRUE(back.models[1].locked);
    EXPECT_EQ(back.surfaces.at(0).texture.textureName, "brick.jpg");

    // A model count that disagrees with the two records makes pack fail, and nothing is written.
    msg.modelCount = 3;
    EXPECT_TRUE(packed(msg, false).empty());
    // The service has never been started, so sendNetEvent returns false.
    ISceneNetService unstarted;
    EXPECT_FALSE(unstarted.sendNetEvent(sceneData())); // no connection: nothing sent
}

TEST(SceneMessages, SceneDataLockedTakesAnyNonZero)
{
    s2cEvtSceneDataMsg msg = sceneData();
    Bytes bytes = packed(msg);
    // The first record's locked field sits right before the second record.
    const std::size_t firstLocked = 8 + 4 + 4 + (4 + 4 + 2 + 12 + 16 + 12);
    bytes[firstLocked] = 2;
    EXPECT_TRUE(unpacked<s2cEvtSceneDataMsg>(bytes).models[0].locked);
}

TEST(SceneMessages, SceneDataRefusesCountsThePayloadCannotHold)
{
    // After the name and the header comes a model count of 0x7fffffff, with no bytes left to hold
    // any record. Both this count and -1 must be refused.
    Bytes bytes;
    str(bytes, "room");
    i32(bytes, 0);
    i32(bytes, 0x7fffffff);
    s2cEvtSceneDataMsg msg;
    yake::net::BitReader r(bytes);
    EXPECT_FALSE(msg.unpack(r));
    Bytes negative;
    str(negative, "room");
    i32(negative, 0);
    i32(negative, -1);
    yake::net::BitReader r2(negative);
    EXPECT_FALSE(msg.unpack(r2));
}

TEST(SceneMessages, HostileValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string resource;
        yake::math::Vector3 position;
        yake::math::Quaternion orientation;
        float scale;
        bool sane;
    };
    // The cases pin the limits sane enforces. Coordinates up to 1e6 pass and 2e6 fails. Scale must
    // be above 0 and at most 1000. A quaternion may be unnormalised but not zero or infinite. A
    // name must be non-empty, hold no slash, backslash, "..", or NUL, and not be 300 bytes long.
    const Case cases[] = {
        {"plain", "sofa", {1, 2, 3}, {1, 0, 0, 0}, 1, true},
        {"unnormalised quaternion", "sofa", {0, 0, 0}, {2, 0, 0, 0}, 1, true},
        {"largest scale", "sofa", {0, 0, 0}, {1, 0, 0, 0}, 1000, true},
        {"edge coordinate", "sofa", {1e6f, -1e6f, 0}, {1, 0, 0, 0}, 1, true},
        {"nan position", "sofa", {nan, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"far position", "sofa", {0, 2e6f, 0}, {1, 0, 0, 0}, 1, false},
        {"zero quaternion", "sofa", {0, 0, 0}, {0, 0, 0, 0}, 1, false},
        {"inf quaternion", "sofa", {0, 0, 0}, {inf, 0, 0, 0}, 1, false},
        {"zero scale", "sofa", {0, 0, 0}, {1, 0, 0, 0}, 0, false},
        {"negative scale", "sofa", {0, 0, 0}, {1, 0, 0, 0}, -1, false},
        {"huge scale", "sofa", {0, 0, 0}, {1, 0, 0, 0}, 1001, false},
        {"nan scale", "sofa", {0, 0, 0}, {1, 0, 0, 0}, nan, false},
        {"empty name", "", {0, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"path", "../etc/passwd", {0, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"backslash", "a\\b", {0, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"dot dot", "..", {0, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"nul", std::string("a\0b", 3), {0, 0, 0}, {1, 0, 0, 0}, 1, false},
        {"300 bytes", std::string(300, 'a'), {0, 0, 0}, {1, 0, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        s2cEvtAddModelMsg msg;
        msg.resourceName = c.resource;
        msg.position = c.position;
        msg.orientation = c.orientation;
        msg.scale = c.scale;
        EXPECT_EQ(msg.sane(), c.sane) << c.name;
    }
    // Texture names follow the same file-name rule, and a NaN texture offset is also refused.
    EvtModelTextureChangeMsg texture;
    texture.texture.textureName = "a/b.jpg";
    EXPECT_FALSE(texture.sane());
    texture.texture.textureName = "b.jpg";
    texture.texture.offsetU = nan;
    EXPECT_FALSE(texture.sane());
}

TEST(TalkMessages, PublicLineFromSevenIsTargetSenderText)
{
    // The constructor takes the sender, then the target, but the wire writes the target first: -1
    // becomes ff ff ff ff, followed by 7 and then the text.
    c2sEvtTalkMsg msg(7, -1, "hi");
    Bytes expected{0xff, 0xff, 0xff, 0xff, 7, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'};
    EXPECT_EQ(msg.id(), 80);
    EXPECT_EQ(packed(msg), expected);
    auto back = unpacked<c2sEvtTalkMsg>(expected);
    EXPECT_EQ(back.senderId, 7);
    EXPECT_EQ(back.targetId, -1);
}

TEST(TalkMessages, ReceivedLinePublicOnlyForOne)
{
    // Only a flag of 1 reads as public. Flags 0 and 1 must write back the same bytes, while 2 is
    // read but not expected to repack unchanged.
    for (std::int32_t flag : {0, 1, 2}) {
        Bytes bytes;
        i32(bytes, 3);
        i32(bytes, 4);
        str(bytes, "yo");
        i32(bytes, flag);
        auto back = unpacked<s2cEvtTalkMsg>(bytes);
        EXPECT_EQ(back.isPublic, flag == 1) << flag;
        EXPECT_EQ(back.text, "yo");
        if (flag != 2) {
            EXPECT_EQ(packed(back), bytes);
        }
    }
}

TEST(TalkMessages, ClientListsAndNewClient)
{
    s2cEvtClientListMsg empty;
    empty.ownId = 5;
    Bytes expected;
    // A client list is written as the count, then ownId, then an id and a name for each client. An
    // empty list is therefore just 0 and 5.
    i32(expected, 0);
    i32(expected, 5);
    EXPECT_EQ(packed(empty), expected);
    EXPECT_EQ(unpacked<s2cEvtClientListMsg>(expected).ownId, 5);

    s2cEvtClientListMsg two;
    two.ownId = 1;
    two.clients = {{2, "ann"}, {3, "张"}};
    Bytes list;
    i32(list, 2);
    i32(list, 1);
    i32(list, 2);
    str(list, "ann");
    i32(list, 3);
    str(list, "张");
    EXPECT_EQ(packed(two), list);
    EXPECT_EQ(unpacked<s2cEvtClientListMsg>(list).clients, two.clients);

    Bytes lying;
    // A count of 1000 followed by only four bytes must be refused.
    i32(lying, 1000);
    i32(lying, 1);
    s2cEvtClientListMsg back;
    yake::net::BitReader r(lying);
    EXPECT_FALSE(back.unpack(r));

    Bytes fresh;
    i32(fresh, 1);
    i32(fresh, 9);
    str(fresh, "bo");
    EXPECT_EQ(packed(s2cEvtNewClientMsg(1, 9, "bo")), fresh);

    // A talk service that was never started returns false from sendTalkEvent.
    ITalkNetService talk;
    EXPECT_FALSE(talk.sendTalkEvent(c2sEvtTalkMsg(1, -1, "x")));
}
