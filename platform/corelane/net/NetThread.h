#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <enet/enet.h>

namespace yake {
namespace net {

/// The one thread that owns ENet (which is not thread-safe). Other threads hand it
/// commands; it services every registered host and calls their event handlers.
class NetThread {
public:
    using HostHandler = std::function<void(ENetEvent&)>;

    static NetThread& instance();

    /// Initializes ENet and starts the thread once; false when ENet cannot start.
    bool start();
    /// Stops the thread and destroys every host still registered.
    void shutdown();
    bool running() const { return running_; }
    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    /// Runs `command` on the network thread, in posting order.
    void post(std::function<void()> command);
    /// Runs `command` on the network thread and waits for it (at once when called there).
    bool call(const std::function<void()>& command, int timeoutMs = 5000);

    // Only on the network thread:
    void addHost(ENetHost* host, HostHandler handler);
    void removeHost(ENetHost* host);

    ~NetThread();

private:
    NetThread() = default;
    void loop();
    void runCommands();
    void waitForTraffic(int timeoutMs);

    std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    bool enetReady_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::map<ENetHost*, HostHandler> hosts_;
};

} // namespace net
} // namespace yake
