/*
 * Runs a host's services through its start and stop and routes events to subscribers keyed by
 * event id and channel. Services start in the order they were added and stop in reverse. Both
 * loops work on a copy taken under the mutex and call the services outside it, so a service can
 * call addService during its own start or stop. A key's signal is created on first subscription
 * and kept for the host's lifetime, so dispatch can call it after releasing the mutex.
 */
#include "platform/corelane/net/IServiceHost.h"

namespace yake {
namespace net {

bool IServiceHost::start()
{
    if (running_)
        return true;
    if (!onStart())
        return false;
    // Set before the loop, so a service added from inside a start call is started once, by
    // addService, and not again here, because the copy below was taken after it.
    running_ = true;
    std::vector<std::shared_ptr<IService>> services;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& s : services_)
            services.push_back(s.second);
    }
    for (auto& s : services)
        s->start(*this);
    return true;
}

void IServiceHost::stop()
{
    if (!running_)
        return;
    std::vector<std::shared_ptr<IService>> services;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& s : services_)
            services.push_back(s.second);
    }
    for (auto it = services.rbegin(); it != services.rend(); ++it)
        (*it)->stop();
    onStop();
    running_ = false;
}

void IServiceHost::addService(std::shared_ptr<IService> service, const std::string& name)
{
    if (!service)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        services_.emplace_back(name, service);
    }
    if (running_)
        service->start(*this);
}

boost::signals2::connection IServiceHost::subscribeToNetEvent(NetEvent::id_type id, ChannelId channel,
                                                              EventHandler handler)
{
    Signal* signal;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = signals_[{id, channel}];
        if (!slot)
            slot = std::make_unique<Signal>();
        signal = slot.get();
    }
    return signal->connect(std::move(handler));
}

void IServiceHost::dispatchNetEvent(const EventPtr& event, ChannelId channel, PeerId peer)
{
    if (!event)
        return;
    Signal* signal = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = signals_.find({event->id(), channel});
        if (it != signals_.end())
            signal = it->second.get();
    }
    if (signal)
        (*signal)(event, channel, peer);
}

} // namespace net
} // namespace yake
