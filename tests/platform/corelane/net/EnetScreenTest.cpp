// Counting the messages a datagram starts, from the bytes as they arrive.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/corelane/net/EnetScreen.h"

using yake::net::StartedMessages;

namespace {

// Builds a datagram the way an ENet peer sends it.
class Datagram {
public:
    // Writes the two-byte header word in network byte order, the flags ORed with 3 in the low
    // bits, then two zero bytes of sent time only when that flag is set. Datagram(0) therefore
    // yields a two-byte header.
    explicit Datagram(enet_uint16 flags = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)
    {
        bytes_.reserve(1500);
        const enet_uint16 word = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(flags | 3));
        append(&word, sizeof word);
        if (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)
            append("\0\0", 2);
    }
    // Appends one send command with the acknowledge flag on channel 3, then `bytes` filler bytes.
    // `claimed` lets the declared dataLength differ from what is appended, and the all-ones
    // default means "use bytes". For example, send(reliable, 3, 0, 4000) declares 4000 but appends
    // 3.
    Datagram& send(enet_uint8 number, std::size_t bytes, enet_uint16 start = 0, std::size_t claimed = ~std::size_t(0))
    {
        ENetProtocol c;
        std::memset(&c, 0, sizeof c);
        c.header.command = number | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
        c.header.channelID = 3;
        const auto length = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(claimed == ~std::size_t(0) ? bytes : claimed));
        switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: c.sendReliable.dataLength = length; break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: c.sendUnreliable.dataLength = length; break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: c.sendUnsequenced.dataLength = length; break;
        // Both fragment commands land here. Fragments sharing a startSequenceNumber belong to one
        // message, so the fragment case uses start 7 three times and start 9 once.
        default:
            c.sendFragment.dataLength = length;
            c.sendFragment.startSequenceNumber = ENET_HOST_TO_NET_16(start);
        }
        // Only the command's own size is written from the zeroed union, so each command takes the
        // length ENet would give it on the wire.
        append(&c, enet_protocol_command_size(number));
        bytes_.insert(bytes_.end(), bytes, 0x61);
        return *this;
    }
    // Appends a command with no payload and no acknowledge flag, such as an acknowledgement or a
    // ping, which the cases expect not to be counted.
    Datagram& other(enet_uint8 number)
    {
        ENetProtocol c;
        std::memset(&c, 0, sizeof c);
        c.header.command = number;
        append(&c, enet_protocol_command_size(number));
        return *this;
    }
    // Appends bytes as given, to build unknown or cut commands after valid ones.
    Datagram& raw(const std::string& bytes)
    {
        append(bytes.data(), bytes.size());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void append(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    std::vector<std::uint8_t> bytes_;
};

// Feeds every datagram in order into one StartedMessages, so a fragmented message begun in one
// datagram is still known in the next. The default limit of 1000 lies above every case's count.
std::size_t count(const std::vector<Datagram>& datagrams, std::size_t stopAbove = 1000)
{
    StartedMessages c;
    for (const auto& d : datagrams)
        yake::net::countStartedMessages(d.bytes().data(), d.bytes().size(), false, c, stopAbove);
    return c.messages;
}

} // namespace

TEST(EnetScreen, CountsTheMessagesADatagramStarts)
{
    const enet_uint8 reliable = ENET_PROTOCOL_COMMAND_SEND_RELIABLE;
    const enet_uint8 fragment = ENET_PROTOCOL_COMMAND_SEND_FRAGMENT;
    struct Case {
        const char* what;
        std::vector<Datagram> datagrams;
        std::size_t messages;
    };
    const std::vector<Case> cases = {
        {"three small sends, an acknowledgement and a ping",
         {Datagram().send(reliable, 5).other(ENET_PROTOCOL_COMMAND_ACKNOWLEDGE).send(reliable, 5)
              .other(ENET_PROTOCOL_COMMAND_PING).send(reliable, 0)},
         3},
        {"no sent time in the header", {Datagram(0).send(reliable, 5).send(reliable, 5)}, 2},
        {"unreliable and unsequenced count too",
         {Datagram().send(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE, 4).send(ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED, 4)},
         2},
        {"one message in fragments over three datagrams, then another",
         {Datagram().send(fragment, 1000, 7).send(fragment, 300, 7), Datagram().send(fragment, 1000, 7),
          Datagram().send(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT, 10, 9)},
         2},
        {"the same send resent counts again", {Datagram().send(reliable, 5), Datagram().send(reliable, 5)}, 2},
        {"compressed: ENet here does not read it",
         {Datagram(ENET_PROTOCOL_HEADER_FLAG_COMPRESSED | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME).send(reliable, 5)}, 0},
        {"data claimed beyond the datagram ends the count", {Datagram().send(reliable, 5).send(reliable, 3, 0, 4000)}, 1},
        {"an unknown command ends the count", {Datagram().send(reliable, 5).raw("\x0e\x03\x00\x01").send(reliable, 5)}, 1},
        {"a cut command header ends the count", {Datagram().send(reliable, 5).raw("\x06\x03")}, 1},
        {"a header alone", {Datagram()}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(count(c.datagrams), c.messages) << c.what;

    // A single byte is shorter than any header, so nothing is counted.
    const std::uint8_t one = 0;
    StartedMessages c;
    yake::net::countStartedMessages(&one, 1, false, c, 10);
    EXPECT_EQ(c.messages, 0u) << "a byte";
}

TEST(EnetScreen, StopsOncePastTheLimit)
{
    Datagram d;
    for (int i = 0; i < 50; ++i)
        d.send(ENET_PROTOCOL_COMMAND_SEND_RELIABLE, 5);
    // Fifty sends with a limit of 8: counting stops once the total passes 8, giving 9 rather than
    // 50.
    EXPECT_EQ(count({d}, 8), 9u);
}
