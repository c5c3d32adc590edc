#pragma once

#include <cstdint>

namespace yake {
namespace net {

using ChannelId = std::uint8_t;
using PeerId = std::uint32_t;
/// Every connected peer: a client's only peer is its server.
constexpr PeerId kAllPeers = 0xFFFFFFFFu;

/// How one event is sent: channel (2 talk, 3 everything else), reliability and peer.
struct SendOptions {
    ChannelId channel = 3;
    bool reliable = true;
    PeerId peer = kAllPeers;

    SendOptions& setChannel(ChannelId c) { channel = c; return *this; }
    SendOptions& setReliable(bool r) { reliable = r; return *this; }
    SendOptions& setPeerId(PeerId p) { peer = p; return *this; }
};

} // namespace net
} // namespace yake
