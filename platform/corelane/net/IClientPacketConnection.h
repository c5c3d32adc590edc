#pragma once

#include <cstdint>
#include <functional>

#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/IPacketConnection.h"

namespace yake {
namespace net {

/// The client end of a packet connection: one peer, the server (peer id 0).
class IClientPacketConnection : public IPacketConnection {
public:
    /// Runs once the server accepted the connection.
    virtual void subscribeToConnectionStarted(std::function<void()> handler) = 0;
    /// Runs when the connection cannot be made (refused, timed out, no socket).
    virtual void subscribeToConnectionFailed(std::function<void()> handler) = 0;
    /// Starts connecting; `bandwidth` limits incoming bytes/s (0: no limit),
    /// `timeoutMs` bounds how long a silent server is waited for.
    virtual void connect(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs) = 0;
    virtual bool connected() const = 0;
};

} // namespace net
} // namespace yake
