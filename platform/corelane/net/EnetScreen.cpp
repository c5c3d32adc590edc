/*
 * Walks the commands of one raw ENet datagram, using ENet's own header layout and command sizes,
 * and adds the sends each command begins to a StartedMessages tally. The tally keeps the last
 * fragment start number between calls, so fragments of one message spread over several datagrams
 * count once.
 */
#include "platform/corelane/net/EnetScreen.h"

#include <cstring>

#include <enet/enet.h>

namespace yake {
namespace net {

void countStartedMessages(const std::uint8_t* datagram, std::size_t length, bool checksum, StartedMessages& count,
                          std::size_t stopAbove)
{
    if (length < 2)
        return;
    enet_uint16 word = 0;
    std::memcpy(&word, datagram, sizeof word);
    // The first word holds the peer id in its low bits and the header flags in its high bits; the
    // mask keeps only the flags.
    const enet_uint16 flags = ENET_NET_TO_HOST_16(word) & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return;
    // With the sent-time flag the whole header comes first, otherwise only the 2-byte peer word;
    // sent time plus a checksum puts the first command at offset 8.
    std::size_t offset = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    if (checksum)
        offset += sizeof(enet_uint32);
    // The count is checked before each command, so the walk stops once it exceeds stopAbove: with
    // stopAbove 10 it stops after the 11th.
    while (offset + sizeof(ENetProtocolCommandHeader) <= length && count.messages <= stopAbove) {
        const enet_uint8 number = datagram[offset] & ENET_PROTOCOL_COMMAND_MASK;
        if (number >= ENET_PROTOCOL_COMMAND_COUNT)
            return;
        ENetProtocol command;
        const std::size_t size = enet_protocol_command_size(number);
        // A zero size marks a number ENet does not define; the other two checks keep the copy
        // within the union and within the datagram.
        if (size == 0 || size > sizeof command || offset + size > length)
            return;
        std::memcpy(&command, datagram + offset, size);
        offset += size;
        bool starts = false;
        std::size_t data = 0;
        switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            starts = true;
            data = ENET_NET_TO_HOST_16(command.sendReliable.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            starts = true;
            data = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            starts = true;
            data = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
            // A message in many fragments counts once.
            const enet_uint16 start = ENET_NET_TO_HOST_16(command.sendFragment.startSequenceNumber);
            // Consecutive fragments with the same start number count once: fragments starting at
            // 40, 40, 41 count two.
            starts = !count.haveStart || start != count.lastStart;
            count.haveStart = true;
            count.lastStart = start;
            data = ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
            break;
        }
        default:
            break;
        }
        if (offset + data > length)
            return; // ENet drops the rest of this datagram
        offset += data;
        if (starts)
            ++count.messages;
    }
}

} // namespace net
} // namespace yake
