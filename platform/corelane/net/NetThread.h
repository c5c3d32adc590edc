#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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

    /// Runs `command` on the network thread `ms` milliseconds from now (or a
    /// little later).
    void postAfter(int ms, std::function<void()> command);

    // Only on the network thread:
    void addHost(ENetHost* host, HostHandler handler);
    void removeHost(ENetHost* host);

    /// Readiness of a socket (EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP bits).
    using SocketHandler = std::function<void(std::uint32_t events)>;
    /// Watches `fd` for `events`; its handler runs on the network thread while
    /// the socket is ready (level-triggered). Returns a token for the calls below.
    std::uint64_t watch(int fd, std::uint32_t events, SocketHandler handler);
    void rewatch(std::uint64_t token, std::uint32_t events);
    /// Stops watching (before the socket is closed); no handler runs afterwards.
    void unwatch(std::uint64_t token);

    ~NetThread();

private:
    NetThread() = default;
    void loop();
    void runCommands();
    void waitForTraffic(int timeoutMs);
    bool serviceSockets();
    void runTimers();

    std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    bool enetReady_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::map<ENetHost*, HostHandler> hosts_;
    int epoll_ = -1;
    struct Watched {
        int fd;
        SocketHandler handler;
    };
    std::map<std::uint64_t, Watched> sockets_;
    std::uint64_t nextToken_ = 1;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_; // under mutex_
};

} // namespace net
} // namespace yake
