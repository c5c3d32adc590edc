#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "collab/NetConnectSetting.h"
#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IServiceHost.h"

namespace yake {
namespace logging {
class stderr_listener;
}
} // namespace yake

namespace collab {

/// The client's one connection to the collaboration server: events on port 40000
/// of the configured IP, files on the port after it. Every incoming event and
/// every file-progress callback is handed over once (by the hand-over function,
/// the UI thread's queue in the program) before any service sees it.
class INetClientHost : public yake::net::IServiceHost {
public:
    using Task = std::function<void()>;
    using HandOver = std::function<void(Task)>;

    static constexpr std::uint16_t kEventPort = 40000;
    static constexpr int kDefaultStartTimeoutMs = 10000;
    static constexpr int kLogOutFlushMs = 1000;

    explicit INetClientHost(const NetConnectSetting& setting);
    ~INetClientHost() override;

    /// The event connection every service sends through; empty before the start.
    std::shared_ptr<yake::net::INetEventConnection> getEventConnection() const;

    const yake::net::Address& serverAddress() const { return server_; }
    const yake::net::Address& fileAddress() const { return file_; }
    /// Why the configuration gives no server ("" when it does).
    const std::string& configError() const { return configError_; }

    /// Where events and progress go to run (the program posts them to its UI
    /// thread). Without one they wait in a queue that drainHandedOver() runs.
    void setHandOver(HandOver handOver);
    /// Runs the queued hand-overs on the calling thread; returns how many ran.
    std::size_t drainHandedOver();

    /// True while the event connection to the server is up.
    bool connected() const;
    /// Runs (handed over, once per start) when the event connection that had
    /// come up goes: the server closed it or stopped answering.
    void setConnectionLostHandler(Task handler);
    /// The event connection came up and has gone since (until the next start).
    bool connectionLost() const { return lost_; }
    /// How long a server that stopped answering is waited for before the event
    /// connection counts as lost.
    static constexpr std::uint32_t kSilentServerMs = 10000;
    /// The server drops a connection that has not logged in within its login
    /// window: before a login or registration, a running host whose connection
    /// went is started again. True when the host is connected afterwards.
    bool reconnectIfDropped();

    /// Bound of the start-up wait for a server that never answers.
    void setStartTimeout(int ms) { startTimeoutMs_ = ms; }
    /// Waits (at most `timeoutMs`) until every sent event has reached the server.
    bool flush(int timeoutMs);

    /// The addresses the setting gives; false with the cause in `error` when the
    /// file or section is missing or "IpPort" is not a plain IP.
    static bool addressesFrom(const NetConnectSetting& setting, yake::net::Address& server,
                              yake::net::Address& file, std::string& error);

protected:
    bool onStart() override;
    void onStop() override;

private:
    void onEvent(const EventPtr& event, yake::net::ChannelId channel, yake::net::PeerId peer);
    void onServerLeft();
    void handOver(Task task);
    void releaseConnections();

    std::shared_ptr<yake::net::INetEventConnection> events_;
    std::shared_ptr<yake::net::INetEventConnection> shared_; // what services get
    yake::net::Address server_{"127.0.0.1", 0};
    yake::net::Address file_{"127.0.0.1", 0};
    std::string configError_;
    std::shared_ptr<yake::net::IClientPacketConnection> serverConnection_;
    std::shared_ptr<yake::net::IClientPacketConnection> fileConnection_;
    std::shared_ptr<yake::logging::stderr_listener> listener_;
    int startTimeoutMs_ = kDefaultStartTimeoutMs;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool failed_ = false;
    bool started_ = false;
    std::atomic<bool> lost_{false};
    Task lostHandler_;

    std::mutex queueMutex_;
    HandOver handOver_;
    std::deque<Task> queue_;
};

/// Where getNetClientHost reads the server's IP when it creates the host; set it
/// before the first call.
void setNetConnectSource(NetConnectSource source);
/// The process-wide host, created on the first call; never deleted.
INetClientHost& getNetClientHost();
/// Adds a service to the host under `name` (the system adds all under "").
void addNetService(INetClientHost& host, std::shared_ptr<yake::net::IService> service, const std::string& name);
/// One line at level 6 under `channel`.
void logInfo(const std::string& channel, const std::string& text);

} // namespace collab
