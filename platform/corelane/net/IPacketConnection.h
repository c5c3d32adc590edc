#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/corelane/net/SendOptions.h"

namespace yake {
namespace net {

/// Largest packet accepted either way; a larger one is refused by the sender and
/// dropped by the receiver.
constexpr std::size_t kMaxPacketBytes = (16u << 20) + 64u;

/// A connection that moves whole packets on numbered channels. Handlers run on the
/// network thread; send may be called from any thread (it is queued).
class IPacketConnection {
public:
    using Bytes = std::vector<std::uint8_t>;
    using PacketHandler = std::function<void(PeerId, ChannelId, Bytes&)>;
    using PeerHandler = std::function<void(PeerId)>;

    virtual ~IPacketConnection() = default;

    virtual void setPacketHandler(PacketHandler handler) = 0;
    /// Called when a peer connects and when one leaves (disconnect or time-out).
    virtual void setPeerHandlers(PeerHandler joined, PeerHandler left) = 0;
    /// Queues one packet for `peer` (kAllPeers: every connected peer).
    virtual void send(PeerId peer, ChannelId channel, Bytes data, bool reliable) = 0;
    /// Queues the same packet for each of `peers` (a relay to many).
    virtual void sendToPeers(const std::vector<PeerId>& peers, ChannelId channel, const Bytes& data, bool reliable)
    {
        for (PeerId p : peers)
            send(p, channel, data, reliable);
    }
    /// Waits until every queued packet has left and every reliable one is
    /// acknowledged, or `timeoutMs` has passed; true when all went out.
    virtual bool waitUntilSent(int timeoutMs) = 0;
    /// Drops one peer.
    virtual void disconnect(PeerId peer) = 0;
    /// Drops one peer at once, without waiting for what is queued for it or for
    /// its answer: its place is free for another peer, and its left handler
    /// runs, as soon as the network thread gets to it. For peers that are
    /// refused; by default the same as `disconnect`.
    virtual void disconnectNow(PeerId peer) { disconnect(peer); }

    /// True for a transport that keeps as much data in flight as the path holds
    /// and queues what it is given until the path takes it: senders of bulk
    /// data then need no window of their own, only to stop while the peer's
    /// queue is full (`sendQueueFull`) and go on when the drained handler runs.
    virtual bool paced() const { return false; }
    virtual bool sendQueueFull(PeerId peer) const
    {
        (void)peer;
        return false;
    }
    /// Runs on the network thread when a full queue has drained.
    virtual void setDrainedHandler(PeerHandler handler) { (void)handler; }
    /// Closes the connection and forgets every handler; no handler runs afterwards.
    virtual void stop() = 0;
};

} // namespace net
} // namespace yake
