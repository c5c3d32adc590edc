#include "platform/corelane/net/NetThread.h"

#include <fcntl.h>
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
    if (!enetReady_) {
        if (enet_initialize() != 0)
            return false;
        enetReady_ = true;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { loop(); });
    return true;
}

void NetThread::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_)
            return;
        stopping_ = true;
    }
    if (wakeWrite_ >= 0) {
        char c = 1;
        (void)!write(wakeWrite_, &c, 1);
    }
    if (thread_.joinable() && !onThread())
        thread_.join();
    for (auto& h : hosts_)
        enet_host_destroy(h.first);
    hosts_.clear();
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    commands_.clear();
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
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    post([command, done] {
        command();
        done->set_value();
    });
    return f.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void NetThread::addHost(ENetHost* host, HostHandler handler)
{
    hosts_[host] = std::move(handler);
}

void NetThread::removeHost(ENetHost* host)
{
    hosts_.erase(host);
}

void NetThread::runCommands()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
    ENetSocketSet set;
    ENET_SOCKETSET_EMPTY(set);
    ENetSocket maxSocket = wakeRead_;
    ENET_SOCKETSET_ADD(set, wakeRead_);
    for (auto& h : hosts_) {
        ENET_SOCKETSET_ADD(set, h.first->socket);
        if (h.first->socket > maxSocket)
            maxSocket = h.first->socket;
    }
    enet_socketset_select(maxSocket, &set, nullptr, static_cast<enet_uint32>(timeoutMs));
    char buf[256];
    while (read(wakeRead_, buf, sizeof buf) > 0) {
    }
}

void NetThread::loop()
{
    while (!stopping_) {
        runCommands();
        bool busy = false;
        std::vector<ENetHost*> hosts;
        for (auto& h : hosts_)
            hosts.push_back(h.first);
        for (ENetHost* host : hosts) {
            ENetEvent event;
            int guard = 0;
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
        for (auto& h : hosts_)
            enet_host_flush(h.first);
        bool pending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending = !commands_.empty();
        }
        if (!busy && !pending)
            waitForTraffic(20);
    }
}

} // namespace net
} // namespace yake
