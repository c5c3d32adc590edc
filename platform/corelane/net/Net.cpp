/*
 * Thin free functions over the shared network thread. initialize and shutdown drive its single
 * instance, and the create functions return the concrete ENet and TCP stream connections behind
 * their interfaces. The two update pumps only yield, because that thread services the connections
 * itself.
 */
#include "platform/corelane/net/Net.h"

#include <chrono>
#include <thread>

#include "platform/corelane/net/EnetPacketConnection.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "platform/corelane/net/NetThread.h"
#include "platform/corelane/net/StreamPacketConnection.h"

namespace yake {
namespace net {

bool initialize()
{
    return NetThread::instance().start();
}

void shutdown()
{
    NetThread::instance().shutdown();
}

void update()
{
    std::this_thread::yield();
}

void updateFile()
{
    std::this_thread::yield();
}

std::shared_ptr<IClientPacketConnection> createClientPacketConnection()
{
    return std::make_shared<EnetClientConnection>();
}

std::shared_ptr<IServerPacketConnection> createServerPacketConnection()
{
    return std::make_shared<EnetServerConnection>();
}

std::shared_ptr<INetEventConnection> createEventConnection()
{
    return std::make_shared<NetEventConnection>();
}

std::shared_ptr<IClientPacketConnection> createStreamClientConnection(std::size_t maxFrameBytes)
{
    return std::make_shared<StreamClientConnection>(maxFrameBytes);
}

std::shared_ptr<IServerPacketConnection> createStreamServerConnection(std::size_t maxFrameBytes)
{
    return std::make_shared<StreamServerConnection>(maxFrameBytes);
}

namespace native {
// A zero delay yields instead of sleeping, so a polling loop still gives other threads a turn
// without waiting a whole scheduler tick.
void sleep(unsigned ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace native

} // namespace net
} // namespace yake
