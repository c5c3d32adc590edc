#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IService.h"

namespace yake {
namespace net {

/// Holds services and routes incoming events to the handlers they subscribed by
/// event id and channel.
class IServiceHost {
public:
    using EventPtr = INetEventConnection::EventPtr;
    using EventHandler = std::function<void(const EventPtr&, ChannelId, PeerId)>;

    IServiceHost() = default;
    IServiceHost(const IServiceHost&) = delete;
    IServiceHost& operator=(const IServiceHost&) = delete;
    virtual ~IServiceHost() = default;

    /// Runs onStart; on success starts every service added so far. True when running.
    bool start();
    /// Stops the services (in reverse order) and then runs onStop.
    void stop();
    bool running() const { return running_; }

    /// Adds a service; a running host starts it at once.
    void addService(std::shared_ptr<IService> service, const std::string& name);
    boost::signals2::connection subscribeToNetEvent(NetEvent::id_type id, ChannelId channel, EventHandler handler);
    /// Calls every handler subscribed to the event's id and `channel`.
    void dispatchNetEvent(const EventPtr& event, ChannelId channel, PeerId peer);

protected:
    virtual bool onStart() = 0;
    virtual void onStop() = 0;

private:
    using Signal = boost::signals2::signal<void(const EventPtr&, ChannelId, PeerId)>;

    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<IService>>> services_;
    std::map<std::pair<NetEvent::id_type, ChannelId>, std::unique_ptr<Signal>> signals_;
    std::atomic<bool> running_{false};
};

} // namespace net
} // namespace yake
