// Truncated and hostile payloads are refused (dropped before any handler), never
// crash, and never make the reader reserve what the payload cannot hold.
#include <gtest/gtest.h>

#include "collab/LogInMessages.h"
#include "collab/MessageFactory.h"
#include "collab/WireFormat.h"
#include "platform/corelane/net/NetEventConnection.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// A message with a string list and its int list, as the file messages have.
class ListMsg : public yake::net::NetEvent {
public:
    // The id 70 given to NetEvent is the same id SetUp registers this type under.
    ListMsg() : NetEvent(70) {}
    // The int list is written against names.size(), so when ids holds fewer entries than names the
    // result of writeIntList becomes the result of pack; PackWithShortIntListSendsNothing relies
    // on that false.
    bool pack(yake::net::BitWriter& w) const override
    {
        collab::WireFormat::writeStringList(w, names);
        return collab::WireFormat::writeIntList(w, ids, names.size());
    }
    bool unpack(yake::net::BitReader& r) override
    {
        // The int list is read only after the string list succeeds, and its length comes from the
        // names just read, so the wire carries no separate count for it.
        return collab::WireFormat::readStringList(r, names) && collab::WireFormat::readIntList(r, names.size(), ids);
    }
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
};

class HostilePayload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids 92 to 94 get factories for the login request, login result and registration
        // messages; a first byte with no factory, such as 200 below, must decode to nothing.
        collab::registerMessage<collab::c2sEvtLogInMsg>(connection, 92);
        collab::registerMessage<collab::s2cEvtLogInMsg>(connection, 93);
        collab::registerMessage<collab::c2sEvtUserRegMsg>(connection, 94);
        collab::registerMessage<ListMsg>(connection, 70);
    }
    yake::net::NetEventConnection connection;
};

// Builds a message-94 packet: the id byte, a zero int32 for the leading field, then the given
// number of strings, each a little-endian length 1 followed by 'x'. registration(19) is the whole
// message.
Bytes registration(int strings)
{
    Bytes b{94, 0, 0, 0, 0};
    for (int i = 0; i < strings; ++i)
        b.insert(b.end(), {1, 0, 0, 0, 'x'});
    return b;
}

} // namespace

TEST_F(HostilePayload, RefusedPayloadsAreDropped)
{
    struct Case {
        const char* what;
        Bytes packet;
    };
    // Counts are little-endian int32, so 0xFF 0xFF 0xFF 0x7F is 2147483647 and four 0xFF bytes
    // read as -1. In "92 ends inside its last int32", two empty strings and action 1 are followed
    // by only two bytes of parameter.
    const Case cases[] = {
        {"empty packet", {}},
        {"id without a factory", {200, 1, 0, 0, 0}},
        {"92 without payload", {92}},
        {"92 name count -1", {92, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"92 name count 2 GiB", {92, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {"92 name count past the end", {92, 3, 0, 0, 0, 'a', 'b'}},
        {"92 ends inside its last int32", {92, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
        {"93 cut short", {93, 1, 0, 0}},
        {"94 with 18 of its 19 strings", registration(18)},
        {"94 with a huge count in the middle", [] {
             // After five whole strings comes a length of 0x0FFFFFF0 (268435440) with one byte
             // behind it, which the reader must refuse without reserving that much.
             Bytes b = registration(5);
             b.insert(b.end(), {0xF0, 0xFF, 0xFF, 0x0F, 'x'});
             return b;
         }()},
        {"string list count huge", {70, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int list missing after its strings", {70, 1, 0, 0, 0, 1, 0, 0, 0, 'a'}},
        {"int list cut short", {70, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0}},
    };
    // The streamed case name identifies which packet failed to be refused.
    for (const Case& c : cases)
        EXPECT_EQ(connection.decode(c.packet), nullptr) << c.what;
}

TEST_F(HostilePayload, WellFormedPayloadsPass)
{
    EXPECT_NE(connection.decode(registration(19)), nullptr);
    // One name of length 1 ('a'), then the int list as a bare int32 5 with no count, because its
    // length is taken from names.
    auto e = connection.decode({70, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 5, 0, 0, 0});
    ASSERT_NE(e, nullptr);
    // The cast holds because id 70 is registered to ListMsg.
    EXPECT_EQ(static_cast<ListMsg&>(*e).ids, (std::vector<std::int32_t>{5}));
}

TEST_F(HostilePayload, PackWithShortIntListSendsNothing)
{
    ListMsg msg;
    msg.names = {"a", "b"};
    msg.ids = {1};
    Bytes packet;
    // Both the static encode and sendEvent must report false when pack fails.
    EXPECT_FALSE(yake::net::NetEventConnection::encode(msg, packet));
    EXPECT_FALSE(connection.sendEvent(msg, yake::net::SendOptions()));
}

TEST_F(HostilePayload, OversizedEventIsNotSent)
{
    // 17u << 20 gives a 17,825,792-byte user name, which encode is expected to refuse.
    collab::c2sEvtLogInMsg msg(std::string(17u << 20, 'x'), "", 1, 1);
    Bytes packet;
    EXPECT_FALSE(yake::net::NetEventConnection::encode(msg, packet));
}
