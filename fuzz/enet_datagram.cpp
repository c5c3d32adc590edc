// A datagram as a peer that has not logged in may send it to the event port:
// counting the messages it starts reads no byte outside it and never loops.
// The first byte picks the checksum setting and the limit.
#include <cstddef>
#include <cstdint>

#include "platform/corelane/net/EnetScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    yake::net::StartedMessages count;
    const bool checksum = data[0] & 1;
    const std::size_t limit = data[0] >> 1;
    // The same bytes twice: the fragment state carries over as it does between datagrams.
    yake::net::countStartedMessages(data + 1, size - 1, checksum, count, limit);
    yake::net::countStartedMessages(data + 1, size - 1, checksum, count, limit);
    return 0;
}
