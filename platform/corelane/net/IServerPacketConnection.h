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
};

} // namespace net
} // namespace yake
