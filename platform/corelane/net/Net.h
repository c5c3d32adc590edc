#pragma once

#include <cstddef>
#include <memory>

#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IServerPacketConnection.h"

namespace yake {
namespace net {

/// Starts the network library (ENet and its thread); true when it runs.
bool initialize();
/// Stops the network thread and closes every connection still open.
void shutdown();

/// Pumps of the event and the file connection. The network thread already
/// services every connection, so these only give it time; kept for callers that
/// wait in a loop.
void update();
void updateFile();

/// Creators; each throws yake::net::Exception when the library cannot start.
std::shared_ptr<IClientPacketConnection> createClientPacketConnection();
std::shared_ptr<IServerPacketConnection> createServerPacketConnection();
std::shared_ptr<INetEventConnection> createEventConnection();
/// Packet connections over TCP (StreamPacketConnection.h), for bulk data;
/// frames longer than `maxFrameBytes` end the connection.
std::shared_ptr<IClientPacketConnection> createStreamClientConnection(std::size_t maxFrameBytes);
std::shared_ptr<IServerPacketConnection> createStreamServerConnection(std::size_t maxFrameBytes);

namespace native {
/// Sleeps `ms` milliseconds; 0 yields the processor.
void sleep(unsigned ms);
} // namespace native

} // namespace net
} // namespace yake
