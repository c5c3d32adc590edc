/*
 * Runs one thread that drives every ENet host, the epoll-watched stream sockets, commands posted
 * from other threads and delayed timers. Other threads push commands into a mutex-guarded deque
 * and wake the thread with a byte on a non-blocking self-pipe. Each pass of the loop runs the
 * commands, then the due timers, then the ready sockets, then services each host for up to 256
 * events and flushes them all. It sleeps in epoll_wait for up to 20 ms only when nothing was done
 * and no command waits. The host and socket maps are touched only on the thread; shutdown stops
 * it, joins it and destroys whatever is left.
 */
#include "platform/corelane/net/NetThread.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/corelane/logger.h"
#include "platform/corelane/net/NetLog.h"

namespace yake {
namespace net {

NetThread& NetThread::instance()
{
    // The logger is made first so that it outlives the thread, which logs.
    logging::logger::instance();
    // Function-local statics are destroyed in reverse order of construction, so the logger built
    // on the line above is destroyed after this object, whose destructor calls shutdown.
    static NetThread thread;
    return thread;
}

NetThread::~NetThread()
{
    shutdown();
}

bool NetThread::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
        return true;
    // ENet is initialised only once; a later start after shutdown reuses it.
    if (!enetReady_) {
        if (enet_initialize() != 0)
            return false;
        enetReady_ = true;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Both pipe ends are non-blocking: a write to a full pipe fails instead of stalling a sender,
    // and waitForTraffic can drain the pipe until read returns nothing.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // Sockets (ENet hosts, the wake pipe, stream sockets) are waited on with
    // epoll: no limit on descriptor numbers. Token 0 marks what the loop
    // services anyway.
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        close(wakeRead_);
        close(wakeWrite_);
        wakeRead_ = wakeWrite_ = -1;
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeRead_, &ev);
    stopping_ = false;
    running_ = true;
    // running_ is already true when the thread starts, so a call made right after start is
    // accepted.
    thread_ = std::thread([this] { loop(); });
    return true;
}

void NetThread::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_)
            return;
        // Only the flag is set under the lock; the byte written below wakes the loop if it sleeps
        // in epoll_wait, and the loop leaves at its next check of stopping_.
        stopping_ = true;
    }
    if (wakeWrite_ >= 0) {
        char c = 1;
        (void)!write(wakeWrite_, &c, 1);
    }
    // Joining is skipped when shutdown runs on the network thread itself, since a thread cannot
    // join itself.
    if (thread_.joinable() && !onThread())
        thread_.join();
    for (auto& h : hosts_)
        enet_host_destroy(h.first);
    hosts_.clear();
    sockets_.clear();
    close(wakeRead_);
    close(wakeWrite_);
    close(epoll_);
    wakeRead_ = wakeWrite_ = epoll_ = -1;
    // Commands and timers not yet run are discarded without running.
    commands_.clear();
    timers_.clear();
    running_ = false;
}

void NetThread::post(std::function<void()> command)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A queue that already waits has woken the thread; the thread itself
        // looks at the queue before it sleeps.
        wake = commands_.empty() && !onThread();
        commands_.push_back(std::move(command));
    }
    char c = 1;
    if (wake && wakeWrite_ >= 0)
        (void)!write(wakeWrite_, &c, 1);
}

bool NetThread::call(const std::function<void()>& command, int timeoutMs)
{
    if (onThread()) {
        command();
        return true;
    }
    if (!running_)
        return false;
    // The promise is shared with the posted command, so it stays valid if the caller stops
    // waiting; false after a timeout means the command had not finished, and it may still run
    // later.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    post([command, done] {
        command();
        done->set_value();
    });
    return f.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void NetThread::postAfter(int ms, std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A multimap keyed by due time keeps equal times in insertion order, and runTimers takes them
    // from the front. Nothing wakes the thread for a timer: it fires on the next pass, at most
    // about 20 ms late when idle.
    timers_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), std::move(command));
}

void NetThread::addHost(ENetHost* host, HostHandler handler)
{
    hosts_[host] = std::move(handler);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    // Host sockets get token 0: epoll only wakes the loop for them, and enet_host_service handles
    // their traffic.
    epoll_ctl(epoll_, EPOLL_CTL_ADD, host->socket, &ev);
}

void NetThread::removeHost(ENetHost* host)
{
    if (hosts_.erase(host))
        epoll_ctl(epoll_, EPOLL_CTL_DEL, host->socket, nullptr);
}

std::uint64_t NetThread::watch(int fd, std::uint32_t events, SocketHandler handler)
{
    // Tokens start at 1 and only grow, so 0 never names a watched socket and is returned on
    // failure.
    const std::uint64_t token = nextToken_++;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = token;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0)
        return 0;
    sockets_[token] = Watched{fd, std::move(handler)};
    return token;
}

void NetThread::rewatch(std::uint64_t token, std::uint32_t events)
{
    auto it = sockets_.find(token);
    if (it == sockets_.end())
        return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = token;
    // A mask of 0 keeps the socket registered but asks for no events; epoll still reports errors
    // and hang-ups.
    epoll_ctl(epoll_, EPOLL_CTL_MOD, it->second.fd, &ev);
}

void NetThread::unwatch(std::uint64_t token)
{
    auto it = sockets_.find(token);
    if (it == sockets_.end())
        return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    sockets_.erase(it);
}

// Runs the handlers of the ready sockets once; true when any was ready.
bool NetThread::serviceSockets()
{
    if (sockets_.empty())
        return false;
    epoll_event events[32];
    // A zero timeout only polls; at most 32 events are taken per pass and the rest stay ready
    // (level-triggered) for the next.
    const int n = epoll_wait(epoll_, events, 32, 0);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // Looking the token up for each event skips a socket unwatched by an earlier handler of
        // this same batch.
        auto it = sockets_.find(events[i].data.u64);
        if (it == sockets_.end())
            continue; // ENet, the wake pipe, or unwatched meanwhile
        any = true;
        // The handler is copied before it runs, so it may unwatch its own token, erasing the map
        // entry, without destroying the function being executed.
        SocketHandler handler = it->second.handler;
        try {
            handler(events[i].events);
        } catch (const std::exception& e) {
            netLog(std::string("network socket handler failed: ") + e.what());
        }
    }
    return any;
}

void NetThread::runTimers()
{
    // Due timers are moved out under the lock and run after it is released, so a timer may call
    // post or postAfter without deadlocking on mutex_.
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        while (!timers_.empty() && timers_.begin()->first <= now) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
    }
    for (auto& c : due) {
        try {
            c();
        } catch (const std::exception& e) {
            netLog(std::string("network command failed: ") + e.what());
        }
    }
}

void NetThread::runCommands()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap takes the whole queue at once; commands posted while this batch runs wait for
        // the next pass.
        batch.swap(commands_);
    }
    for (auto& c : batch) {
        try {
            c();
        } catch (const std::exception& e) {
            netLog(std::string("network command failed: ") + e.what());
        }
    }
}

void NetThread::waitForTraffic(int timeoutMs)
{
    // What is ready is serviced by the next pass of the loop (level-triggered).
    epoll_event events[8];
    // The results are discarded; only the wake bytes are read away here, so the pipe does not stay
    // readable and end every later wait at once.
    epoll_wait(epoll_, events, 8, timeoutMs);
    char buf[256];
    while (read(wakeRead_, buf, sizeof buf) > 0) {
    }
}

void NetThread::loop()
{
    while (!stopping_) {
        runCommands();
        runTimers();
        bool busy = serviceSockets();
        // Hosts are copied first because a handler may add or remove hosts, which would invalidate
        // iterators into hosts_.
        std::vector<ENetHost*> hosts;
        for (auto& h : hosts_)
            hosts.push_back(h.first);
        for (ENetHost* host : hosts) {
            ENetEvent event;
            int guard = 0;
            // Each host is serviced with a zero timeout until it has no more events, it has been
            // removed, or 256 events have been handled.
            while (hosts_.count(host) && enet_host_service(host, &event, 0) > 0) {
                busy = true;
                auto it = hosts_.find(host);
                if (it == hosts_.end()) {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
                    break;
                }
                HostHandler handler = it->second;
                try {
                    handler(event);
                } catch (const std::exception& e) {
                    netLog(std::string("network event handler failed: ") + e.what());
                } catch (...) {
                    netLog("network event handler failed");
                }
                if (++guard > 256)
                    break; // let commands and other hosts run
            }
        }
        // Flushing sends what handlers and commands queued on each host during this pass.
        for (auto& h : hosts_)
            enet_host_flush(h.first);
        bool pending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending = !commands_.empty();
        }
        // A pass sleeps only when it did nothing and no command waits; a command posted from this
        // thread wrote no wake byte, so this check stands in for it.
        if (!busy && !pending)
            waitForTraffic(20);
    }
}

} // namespace net
} // namespace yake
