/*
 * Runs the client side of the collaboration connection. The constructor turns the setting into an
 * event address and a file address. onStart opens a packet connection to each and pumps the
 * network library until the server answers or a deadline passes; only then does it stack an event
 * connection over both. Incoming events, file progress and dropped files are routed through
 * handOver, which either calls the installed hand-over function or queues the task for
 * drainHandedOver. Services get the HandOverEventConnection wrapper in shared_, never events_
 * itself, and a lost server runs the lost handler once per start.
 */
#include "collab/INetClientHost.h"

#include <chrono>

#include "platform/corelane/logger.h"
#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/Net.h"
#include "platform/corelane/stderr_listener.h"

namespace collab {

namespace {

// Log channel for every line this file writes.
const char* const kChannel = "ClientHost";

/// The event connection as services see it: everything passes through, except
/// that file-progress callbacks and dropped files are handed over like events.
class HandOverEventConnection : public yake::net::INetEventConnection {
public:
    // handOver is copied into each wrapped callback, so a wrapped callback does not depend on this
    // wrapper still existing when it fires.
    HandOverEventConnection(std::shared_ptr<yake::net::INetEventConnection> inner,
                            std::function<void(std::function<void()>)> handOver)
        : inner_(std::move(inner)), handOver_(std::move(handOver))
    {
    }

    void registerEventFactory(yake::net::NetEvent::id_type id, Creator c, Destroyer d) override
    {
        inner_->registerEventFactory(id, std::move(c), std::move(d));
    }
    void setEventHandler(EventHandler h) override { inner_->setEventHandler(std::move(h)); }
    void setPeerHandlers(yake::net::IPacketConnection::PeerHandler j, yake::net::IPacketConnection::PeerHandler l) override
    {
        inner_->setPeerHandlers(std::move(j), std::move(l));
    }
    void addConnection(std::shared_ptr<yake::net::IPacketConnection> c) override { inner_->addConnection(std::move(c)); }
    void start() override { inner_->start(); }
    void stop() override { inner_->stop(); }
    bool sendEvent(const yake::net::NetEvent& e, const yake::net::SendOptions& o) override
    {
        return inner_->sendEvent(e, o);
    }
    bool waitUntilSent(int ms) override { return inner_->waitUntilSent(ms); }
    void setupFiles(std::map<int, std::string> folders, yake::net::FileProgressCallback sent,
                    yake::net::FileProgressCallback received, int window) override
    {
        // Only the two progress callbacks are wrapped; the folders and the window value pass
        // through unchanged.
        inner_->setupFiles(std::move(folders), wrap(std::move(sent)), wrap(std::move(received)), window);
    }
    bool sendFile(const std::string& name, int folderId, yake::net::PeerId peer) override
    {
        return inner_->sendFile(name, folderId, peer);
    }
    // Not handed over: it must answer on the network thread, before a byte is written.
    void setFileAcceptHook(yake::net::FileAcceptHook hook) override { inner_->setFileAcceptHook(std::move(hook)); }
    // Handed over like the progress, and after the progress reported before it.
    void setFileDroppedHook(yake::net::FileDroppedHook hook) override
    {
        // An empty hook clears the inner one rather than installing a wrapper around an empty
        // function.
        if (!hook) {
            inner_->setFileDroppedHook(nullptr);
            return;
        }
        auto handOver = handOver_;
        // peer and name are captured by value, so the task still holds them when the hand-over
        // runs it later.
        inner_->setFileDroppedHook([handOver, hook](std::uint32_t peer, const std::string& name) {
            handOver([hook, peer, name] { hook(peer, name); });
        });
    }

private:
    yake::net::FileProgressCallback wrap(yake::net::FileProgressCallback cb)
    {
        // An empty callback stays empty, so the inner connection sees no callback at all rather
        // than a wrapper.
        if (!cb)
            return cb;
        auto handOver = handOver_;
        // The parameter block is copied into the task, because the task may run after the network
        // call that produced it has returned.
        return [handOver, cb](const yake::net::FileSRCallbackPara& p) { handOver([cb, p] { cb(p); }); };
    }

    std::shared_ptr<yake::net::INetEventConnection> inner_;
    std::function<void(std::function<void()>)> handOver_;
};

// Function-local statics are built on first use, so the source and its mutex exist whenever
// setNetConnectSource or getNetClientHost first needs them.
std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

NetConnectSource& source()
{
    static NetConnectSource s;
    return s;
}

} // namespace

INetClientHost::INetClientHost(const NetConnectSetting& setting)
{
    // One stderr listener for the process, however many hosts a test makes.
    static auto sharedListener = std::make_shared<yake::logging::stderr_listener>();
    listener_ = sharedListener;
    yake::logging::logger::instance().addListener(listener_);
    // The addresses are read only when the network library starts. Otherwise configError_ keeps
    // the reason, and onStart refuses to connect.
    if (yake::net::initialize()) {
        if (!addressesFrom(setting, server_, file_, configError_))
            logInfo(kChannel, "no server address: " + configError_);
    } else {
        configError_ = "the network library could not be started";
        logInfo(kChannel, configError_);
    }
}

// releaseConnections checks each pointer before using it, so calling it after stop() has already
// released the connections does nothing more.
INetClientHost::~INetClientHost()
{
    stop();
    releaseConnections();
}

// The checks run in order, so error names only the first thing missing: file, then section, then a
// plain IP.
bool INetClientHost::addressesFrom(const NetConnectSetting& setting, yake::net::Address& server,
                                   yake::net::Address& file, std::string& error)
{
    if (!setting.fileFound) {
        error = "no \"NetConnectSet\" configuration file";
        return false;
    }
    if (!setting.sectionFound) {
        error = "no \"Setting\" section in the \"NetConnectSet\" configuration";
        return false;
    }
    if (!yake::net::Address::isPlainIp(setting.ipPort)) {
        error = "\"IpPort\" is not a plain IP address: '" + setting.ipPort + "'";
        return false;
    }
    server = yake::net::Address(setting.ipPort + ":" + std::to_string(kEventPort));
    file = server;
    file.setPort(static_cast<std::uint16_t>(server.port() + 1));
    // Cleared on success so that configError() reports "" for a usable setting.
    error.clear();
    return true;
}

std::shared_ptr<yake::net::INetEventConnection> INetClientHost::getEventConnection() const
{
    return shared_;
}

void INetClientHost::setHandOver(HandOver handOver)
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    handOver_ = std::move(handOver);
}

// The function is copied under the lock and called outside it, so a hand-over that calls back into
// handOver or setHandOver does not block on queueMutex_. Without a function, tasks queue in
// arrival order.
void INetClientHost::handOver(Task task)
{
    HandOver h;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!handOver_) {
            queue_.push_back(std::move(task));
            return;
        }
        h = handOver_;
    }
    h(std::move(task));
}

// Each task is popped under the lock and run outside it. A task that hands over more work adds to
// the queue, and that work is run and counted in this same call.
std::size_t INetClientHost::drainHandedOver()
{
    std::size_t n = 0;
    while (true) {
        Task t;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.empty())
                return n;
            t = std::move(queue_.front());
            queue_.pop_front();
        }
        t();
        ++n;
    }
}

bool INetClientHost::flush(int timeoutMs)
{
    // With no event connection there is nothing to wait for, so flush reports success.
    return events_ ? events_->waitUntilSent(timeoutMs) : true;
}

void INetClientHost::onEvent(const EventPtr& event, yake::net::ChannelId channel, yake::net::PeerId peer)
{
    logInfo(kChannel, "client (running) received event (" + std::to_string(event->id()) + ").");
    // The event, channel and peer are copied into the task, so dispatchNetEvent runs wherever the
    // hand-over function sends it.
    handOver([this, event, channel, peer] { dispatchNetEvent(event, channel, peer); });
}

bool INetClientHost::onStart()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both flags are reset under mutex_ because the connection callbacks write them under the
        // same mutex.
        failed_ = false;
        started_ = false;
    }
    lost_ = false;
    // A configuration error recorded by the constructor makes every start fail without touching
    // the network.
    if (!configError_.empty()) {
        logInfo(kChannel, "cannot start: " + configError_);
        return false;
    }
    try {
        serverConnection_ = yake::net::createClientPacketConnection();
        fileConnection_ = yake::net::createStreamClientConnection(yake::net::FileService::kMaxFilePacketBytes);
        // Both handlers signal the waiting start directly: the wait below is on
        // this thread, so they must not go through the hand-over queue.
        serverConnection_->subscribeToConnectionFailed([this] {
            logInfo(kChannel, "client could not connect to server. destroying connection object.");
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            changed_.notify_all();
        });
        serverConnection_->subscribeToConnectionStarted([this] {
            logInfo(kChannel, "client started.");
            std::lock_guard<std::mutex> lock(mutex_);
            started_ = true;
            changed_.notify_all();
        });
        logInfo(kChannel, "trying to connect to '" + server_.ip() + ":" + std::to_string(server_.port()) + "' ...");
        // Only the event connection's start or failure is waited on below; the file connection's
        // outcome is not checked here.
        fileConnection_->connect(file_, 0, 300000);
        // A server that stops answering (killed, or gone from the network) is
        // given up after a bounded silence, so that the user is told in time.
        serverConnection_->connect(server_, 0, kSilentServerMs);

        // The loop drops the lock to pump the library, so callbacks can take it. It then waits on
        // changed_ for 5 ms or until the deadline, whichever is sooner. Example: with the default
        // 10000 ms and no answer, up to about 2000 such waits pass before timedOut is set.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs_);
        bool timedOut = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!started_ && !failed_) {
                lock.unlock();
                yake::net::native::sleep(0);
                yake::net::update();
                yake::net::updateFile();
                lock.lock();
                if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                                     std::chrono::milliseconds(5)),
                                        [this] { return started_ || failed_; }))
                    break;
                // Checked only after a wait that saw neither flag, so a start reported in the last
                // slice still wins over the timeout.
                if (std::chrono::steady_clock::now() >= deadline) {
                    timedOut = true;
                    break;
                }
            }
        }
        if (timedOut) {
            logInfo(kChannel, "no answer from the server within " + std::to_string(startTimeoutMs_) + " ms.");
            logInfo(kChannel, "client could not connect to server. destroying connection object.");
            // Setting failed_ sends a timeout down the same rejection path as a reported failure.
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
        }
        bool ok;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A failure reported alongside a start still counts as a failure.
            ok = started_ && !failed_;
        }
        if (!ok) {
            // Whatever was created is released, so the next start begins with no connections held.
            releaseConnections();
            return false;
        }
        events_ = yake::net::createEventConnection();
        events_->setEventHandler([this](const EventPtr& e, yake::net::ChannelId c, yake::net::PeerId p) { onEvent(e, c, p); });
        events_->addConnection(serverConnection_);
        events_->addConnection(fileConnection_);
        events_->setPairing(yake::net::INetEventConnection::Pairing::Client);
        // No join handler is set; any peer leaving is treated as the server leaving.
        events_->setPeerHandlers(nullptr, [this](yake::net::PeerId) { onServerLeft(); });
        events_->start();
        // shared_ is set last, so getEventConnection stays empty until the event connection has
        // started.
        shared_ = std::make_shared<HandOverEventConnection>(events_, [this](Task t) { handOver(std::move(t)); });
        return true;
    } catch (const yake::net::Exception& e) {
        logInfo(kChannel, std::string("Caught net exception: ") + e.what());
        releaseConnections();
        return false;
    }
}

bool INetClientHost::connected() const
{
    auto connection = serverConnection_;
    // lost_ makes this false as soon as the server has left, even while the packet connection
    // still reports itself connected.
    return !lost_ && connection && connection->connected();
}

void INetClientHost::setConnectionLostHandler(Task handler)
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    lostHandler_ = std::move(handler);
}

void INetClientHost::onServerLeft()
{
    // exchange lets only the first leave per start through, so the lost handler runs once; onStart
    // clears lost_ again.
    if (lost_.exchange(true))
        return;
    logInfo(kChannel, "the connection to the server was lost.");
    // The handler is read when the task runs, not when the server left, so a handler set in
    // between is the one that runs.
    handOver([this] {
        Task handler;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            handler = lostHandler_;
        }
        if (handler)
            handler();
    });
}

// A host that is not running is not connected here. A running host whose connection went is
// stopped and started again, which builds new connections and clears lost_.
bool INetClientHost::reconnectIfDropped()
{
    if (!running())
        return false;
    if (connected())
        return true;
    logInfo(kChannel, "the server dropped the connection; connecting again.");
    stop();
    return start() && connected();
}

void INetClientHost::releaseConnections()
{
    // The event connection over the packet connections is stopped first. shared_ is dropped next;
    // services that copied it still hold the wrapper. Last, the packet connections are stopped,
    // and clearing started_ with the server connection leaves no stale start behind.
    if (events_) {
        events_->stop();
        events_.reset();
    }
    shared_.reset();
    if (serverConnection_) {
        serverConnection_->stop();
        serverConnection_.reset();
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = false;
    }
    if (fileConnection_) {
        fileConnection_->stop();
        fileConnection_.reset();
    }
}

void INetClientHost::onStop()
{
    releaseConnections();
}

void setNetConnectSource(NetConnectSource s)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    source() = std::move(s);
}

INetClientHost& getNetClientHost()
{
    // The host is built on the first call from whatever source was set by then; a source set later
    // never reaches it. It is never deleted, so it stays usable until the process ends.
    static INetClientHost* host = [] {
        NetConnectSetting setting;
        {
            std::lock_guard<std::mutex> lock(sourceMutex());
            // Without a source, the default-built setting goes to the constructor.
            if (source())
                setting = source()();
        }
        return new INetClientHost(setting); // lives until the process ends
    }();
    return *host;
}

void addNetService(INetClientHost& host, std::shared_ptr<yake::net::IService> service, const std::string& name)
{
    host.addService(std::move(service), name);
}

void logInfo(const std::string& channel, const std::string& text)
{
    // Every line goes out at the information level under the given channel.
    yake::logging::logger::instance().log(yake::logging::level_information, channel, text);
}

} // namespace collab
