#pragma once
// What the packet connections of both transports (ENet, TCP streams) do with
// their endpoint, the state they share with the network thread. Only their
// sources include this.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/NetThread.h"
#include "platform/corelane/net/SendOptions.h"

namespace yake {
namespace net {
namespace endpoint {

/// Starts the network thread once; throws when the library cannot start.
inline void requireThread()
{
    if (!NetThread::instance().start())
        throw Exception("the network library could not be started");
}

/// Replaces one handler of `ep` under its handler lock (a running handler is
/// waited for).
template <class Endpoint, class Handler, class Value>
void setHandler(Endpoint& ep, Handler Endpoint::*member, Value&& value)
{
    std::lock_guard<std::recursive_mutex> lock(ep.handlerMutex);
    ep.*member = std::forward<Value>(value);
}

/// Asks the network thread until `allSent` holds or `timeoutMs` has passed.
template <class Endpoint>
bool waitUntilSent(const std::shared_ptr<Endpoint>& ep, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        bool done = false;
        if (!NetThread::instance().call([&] { done = ep->allSent(); }, timeoutMs))
            return false;
        if (done)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

template <class Endpoint>
void disconnect(const std::shared_ptr<Endpoint>& ep, PeerId peer)
{
    NetThread::instance().post([ep, peer] { ep->dropPeer(peer); });
}

/// No handler runs after this returns; the endpoint closes on the network thread.
template <class Endpoint>
void stop(const std::shared_ptr<Endpoint>& ep)
{
    ep->clearHandlers();
    if (NetThread::instance().running())
        NetThread::instance().call([ep] { ep->close(); });
}

} // namespace endpoint
} // namespace net
} // namespace yake
