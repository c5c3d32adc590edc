#pragma once

#include <cstddef>
#include <cstdint>

namespace yake {
namespace net {

/// What a peer that is not trusted yet has started on a listening ENet host,
/// counted from its datagrams as they arrive, before ENet queues them.
struct StartedMessages {
    std::size_t messages = 0;
    bool haveStart = false;
    std::uint16_t lastStart = 0; // the message the last fragment belonged to
};

/// Adds the messages `datagram` (as received, header included) starts to
/// `count`: each reliable, unreliable or unsequenced send counts (a resent one
/// again), a fragmented message once. Stops as soon as the count passes
/// `stopAbove`, at the first malformed command, or at once for a datagram
/// ENet would not read (compressed; this host runs no compressor). `checksum`:
/// the host expects a checksum after the header.
void countStartedMessages(const std::uint8_t* datagram, std::size_t length, bool checksum, StartedMessages& count,
                          std::size_t stopAbove);

} // namespace net
} // namespace yake
