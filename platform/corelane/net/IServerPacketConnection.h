#pragma once

#include <cstddef>
#include <string>

#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/IPacketConnection.h"

namespace yake {
namespace net {

/// The server end of a packet connection: many peers, ids from 1 upward.
class IServerPacketConnection : public IPacketConnection {
public:
    /// Binds `address` and accepts up to `maxClients`; false when it cannot bind.
    virtual bool listen(const Address& address, std::size_t maxClients) = 0;
    /// The IPv4 address `peer` connects from ("" when unknown); answers from
    /// any thread, also inside the joined handler.
    virtual std::string peerIp(PeerId peer) const { return {}; }
    /// Peers not trusted (every peer until `trust`) may start at most
    /// `messages` messages, counted as they arrive (resent ones too, before
    /// any work is spent on them); past that what they send is ignored and
    /// they are dropped (the left handler runs). 0, the default: no limit.
    virtual void limitUntrusted(std::size_t messages) { (void)messages; }
    /// Lifts the limit for `peer` (true) or puts it back with a fresh count.
    virtual void trust(PeerId peer, bool trusted) { (void)peer, (void)trusted; }
};

} // namespace net
} // namespace yake
