/*
 * Carries packets over TCP for one client or one server, each packet framed by a four-byte
 * little-endian length. StreamEndpoint holds the shared state: sockets, frame readers and epoll
 * watches belong to the network thread, while each peer's send queue sits under queueMutex so any
 * thread can add to it. A send appends a frame and posts one flush to the network thread, which
 * writes with writev until the kernel takes no more and then waits for EPOLLOUT. Reads feed a
 * FrameReader per peer, and each complete frame goes to the packet handler. StreamConnection and
 * its client and server classes forward to the endpoint.
 */
#include "platform/corelane/net/StreamPacketConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/corelane/logger.h"
#include "platform/corelane/net/EndpointCalls.h"
#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/NetLog.h"
#include "platform/corelane/net/NetThread.h"
#include "platform/corelane/net/StreamFrames.h"

namespace yake {
namespace net {

namespace {

// A peer's queue is full from this many bytes and counts as drained again
// below half of it. The kernel's send buffer, not this queue, holds the data in
// flight; the queue only has to refill it between two passes of the thread.
constexpr std::size_t kQueueFullBytes = std::size_t(1) << 20;
// Read from one socket per pass at most this much, so that one busy peer does
// not hold up the others or the event connection.
constexpr std::size_t kReadPerPass = 256 * 1024;

// TCP_NODELAY sends each small frame at once. With keepalive an idle socket is probed after 20 s,
// then every 5 s, and dropped after 4 unanswered probes, about 40 s in all; TCP_USER_TIMEOUT drops
// a connection whose sent data stays unacknowledged for 60 s.
void tune(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer that vanishes without a word is noticed within about a minute.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    int idle = 20, interval = 5, count = 4;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    unsigned timeout = 60000;
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
}

bool socketAddress(const Address& address, sockaddr_in& out)
{
    // IPv4 only: false when the address text is not a dotted IPv4 address; the port is put in
    // network byte order.
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(address.port());
    return inet_pton(AF_INET, address.ip().c_str(), &out.sin_addr) == 1;
}

} // namespace

/// State shared by the connection object, the network thread and senders on
/// other threads. Sockets are touched on the network thread only; each peer's
/// send queue is guarded by `queueMutex` so that any thread may add to it.
class StreamEndpoint : public std::enable_shared_from_this<StreamEndpoint> {
public:
    // client_ decides whether closing a peer clears connected; maxFrame is the limit every
    // FrameReader of this endpoint is built with.
    StreamEndpoint(bool client, std::size_t maxFrame) : client_(client), maxFrame_(maxFrame) {}

    // Handlers, swapped under a lock so that stop() waits for a running one.
    std::recursive_mutex handlerMutex;
    // Handlers are stored here and run through invoke; the mutex is recursive, so code running
    // inside a handler on the same thread can take it again.
    IPacketConnection::PacketHandler onPacket;
    IPacketConnection::PeerHandler onJoined, onLeft, onDrained;
    std::function<void()> onStarted, onFailed;
    std::atomic<bool> connected{false};
    // 0 means no limit on a peer's unsent bytes; add compares against it on each enqueue, from any
    // thread.
    std::atomic<std::size_t> maxUnsent{0};

    void clearHandlers()
    {
        std::lock_guard<std::recursive_mutex> lock(handlerMutex);
        onPacket = nullptr;
        onJoined = onLeft = onDrained = nullptr;
        onStarted = onFailed = nullptr;
    }

    template <class F, class... A>
    void invoke(F StreamEndpoint::*member, A&&... args)
    {
        std::lock_guard<std::recursive_mutex> lock(handlerMutex);
        // The handler is copied and run with handlerMutex still held, so clearing or replacing it
        // from another thread waits until this call returns.
        F f = this->*member;
        if (f)
            f(std::forward<A>(args)...);
    }

    std::string peerIp(PeerId id) const
    {
        // Read from the queue entry rather than peers_, which belongs to the network thread, so
        // any thread may ask; empty for an unknown peer.
        std::lock_guard<std::mutex> lock(queueMutex);
        auto it = queues_.find(id);
        return it == queues_.end() ? std::string() : it->second.ip;
    }

    // Any thread.
    void enqueue(PeerId peer, IPacketConnection::Bytes data)
    {
        std::vector<PeerId> flush, over;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            // kAllPeers copies the packet into every peer's queue; a packet for a peer with no
            // queue is dropped silently.
            if (peer == kAllPeers) {
                for (auto& q : queues_)
                    add(q.first, q.second, data, flush, over);
            } else {
                auto it = queues_.find(peer);
                if (it != queues_.end())
                    add(it->first, it->second, std::move(data), flush, over);
            }
        }
        // Only the first packet after a flush began posts a flush: ten sends before the thread
        // runs give one posted command.
        if (flush.empty() && over.empty())
            return;
        auto self = shared_from_this();
        NetThread::instance().post([self, flush, over] {
            // Over-limit peers are closed first, so their queued data is discarded rather than
            // written.
            for (PeerId id : over)
                self->dropOverfull(id);
            for (PeerId id : flush)
                self->flushPeer(id);
        });
    }

    bool queueFull(PeerId peer) const
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // kAllPeers looks at peer 0, the client's only peer; a server's peer ids start at 1, so
        // there it reports false.
        auto it = queues_.find(peer == kAllPeers ? 0 : peer);
        return it != queues_.end() && it->second.bytes >= kQueueFullBytes;
    }

    // Network thread only.
    bool listenOn(const Address& address, std::size_t maxClients)
    {
        sockaddr_in a;
        if (!socketAddress(address, a))
            return false;
        // Non-blocking from creation so accept4 never blocks the loop; SO_REUSEADDR lets the port
        // be bound again despite connections still in TIME_WAIT.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0) {
            ::close(fd);
            return false;
        }
        maxClients_ = maxClients;
        listenFd_ = fd;
        // A socket per peer: the usual soft limit of 1024 descriptors would be
        // reached before `maxClients` peers with their files.
        rlimit files{};
        // Only the soft limit is raised, to the hard limit or 65536, whichever is lower: soft 1024
        // with hard 4096 becomes 4096, with hard 1048576 it becomes 65536.
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max && files.rlim_cur < 65536) {
            files.rlim_cur = files.rlim_max < 65536 ? files.rlim_max : 65536;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        auto self = shared_from_this();
        listenToken_ = NetThread::instance().watch(fd, EPOLLIN, [self](std::uint32_t) { self->acceptAll(); });
        // watch returns 0 when epoll refuses the descriptor; the socket is closed and listen
        // reports failure.
        if (listenToken_ == 0) {
            ::close(fd);
            listenFd_ = -1;
            return false;
        }
        return true;
    }

    void connectTo(const Address& address, std::uint32_t timeoutMs)
    {
        sockaddr_in a;
        // A bad address and a failed socket call both end in onFailed, called on the network
        // thread.
        int fd = socketAddress(address, a) ? socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
        if (fd < 0) {
            netLog("no socket for a stream connection to " + address.toString());
            invoke(&StreamEndpoint::onFailed);
            return;
        }
        tune(fd);
        // A non-blocking connect normally returns EINPROGRESS; completion shows up as EPOLLOUT and
        // is handled in onReady.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            invoke(&StreamEndpoint::onFailed);
            return;
        }
        // The client's only peer has id 0; its queue is made only once the connection is up.
        Peer& p = peers_[0];
        p.fd = fd;
        p.connecting = true;
        auto self = shared_from_this();
        p.token = NetThread::instance().watch(fd, EPOLLOUT, [self](std::uint32_t ev) { self->onReady(0, ev); });
        std::weak_ptr<StreamEndpoint> weak = self;
        if (timeoutMs > 0)
            NetThread::instance().postAfter(static_cast<int>(timeoutMs), [weak, fd] {
                auto self = weak.lock();
                if (!self)
                    return;
                auto it = self->peers_.find(0);
                if (it != self->peers_.end() && it->second.fd == fd && it->second.connecting) {
                    netLog("stream connection not made within its time");
                    self->closePeer(0, false);
                    self->invoke(&StreamEndpoint::onFailed);
                }
            });
    }

    void flushPeer(PeerId id)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        {
            // flushPosted is cleared before writing, so any send arriving from here on posts a new
            // flush.
            std::lock_guard<std::mutex> lock(queueMutex);
            auto q = queues_.find(id);
            if (q != queues_.end())
                q->second.flushPosted = false;
        }
        // Nothing is written while connecting; the peer has no queue then.
        if (!it->second.connecting)
            write(id, it->second);
    }

    // The packet handler may be told of a peer while it is dropped: closing is
    // always on this thread, and a closed peer's handler never runs again.
    void closePeer(PeerId id, bool tellLeft)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        // The watch is removed before the descriptor is closed, so epoll never reports a reused
        // descriptor number to this peer's handler.
        NetThread::instance().unwatch(it->second.token);
        ::close(it->second.fd);
        const bool wasUp = !it->second.connecting;
        // The ip is moved into the log source before the peer is erased, so log lines of the
        // onLeft handler still carry it.
        logging::source_scope source(std::move(it->second.ip));
        peers_.erase(it);
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            queues_.erase(id);
        }
        if (client_)
            connected = false;
        // onLeft is told only of a peer that had been up; a client that never finished connecting
        // is not reported as left.
        if (tellLeft && wasUp)
            invoke(&StreamEndpoint::onLeft, id);
    }

    void dropPeer(PeerId id)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        // One non-blocking write attempt: whatever the kernel does not take at once is discarded
        // with the queue.
        if (!it->second.connecting)
            write(id, it->second); // what is queued goes out if it can at once
        closePeer(id, true);
    }

    bool allSent() const
    {
        {
            // Sent means every queue is empty and, for each connected socket, SIOCOUTQ reports no
            // bytes left in the kernel's send queue.
            std::lock_guard<std::mutex> lock(queueMutex);
            for (const auto& q : queues_)
                if (q.second.bytes > 0)
                    return false;
        }
        for (const auto& p : peers_) {
            int unacked = 0;
            if (!p.second.connecting && ioctl(p.second.fd, SIOCOUTQ, &unacked) == 0 && unacked > 0)
                return false;
        }
        return true;
    }

    void close()
    {
        std::vector<PeerId> ids;
        // Ids are copied first because closePeer erases from peers_; peers are closed without
        // onLeft.
        for (const auto& p : peers_)
            ids.push_back(p.first);
        for (PeerId id : ids)
            closePeer(id, false);
        if (listenFd_ >= 0) {
            NetThread::instance().unwatch(listenToken_);
            ::close(listenFd_);
            listenFd_ = -1;
        }
        connected = false;
    }

private:
    struct Frame {
        // Each frame keeps its own length header so writev can send header and data without
        // copying them together.
        std::uint8_t header[4];
        IPacketConnection::Bytes data;
    };
    struct Queue {
        std::deque<Frame> frames;
        std::size_t bytes = 0;   // queued, headers included
        std::size_t offset = 0;  // of the first frame (header first) already written
        bool flushPosted = false;
        bool full = false;       // reached kQueueFullBytes since it last drained
        std::string ip;
    };
    struct Peer {
        int fd = -1;
        std::uint64_t token = 0;
        bool connecting = false;
        bool wantWrite = false;
        std::unique_ptr<FrameReader> reader;
        std::string ip; // of a server's peer, whose lines we log are counted against it
    };

    // Under queueMutex.
    void add(PeerId id, Queue& q, IPacketConnection::Bytes data, std::vector<PeerId>& flush, std::vector<PeerId>& over)
    {
        // A packet counts 4 bytes more than its data: a 100-byte packet adds 104. With maxUnsent
        // 1000 and 950 queued, that packet makes 1054 and the peer is marked for dropping instead
        // of flushing.
        Frame f;
        FrameReader::header(data.size(), f.header);
        const std::size_t n = data.size() + 4;
        f.data = std::move(data);
        q.frames.push_back(std::move(f));
        q.bytes += n;
        if (q.bytes >= kQueueFullBytes)
            q.full = true;
        if (maxUnsent > 0 && q.bytes > maxUnsent)
            over.push_back(id);
        else if (!q.flushPosted) {
            q.flushPosted = true;
            flush.push_back(id);
        }
    }

    void acceptAll()
    {
        // At most 64 connections per readiness call; any still waiting keep the listening socket
        // ready for the next pass.
        for (int i = 0; i < 64; ++i) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
                // The waiting connection stays ready: pause instead of spinning.
                netLog("stream connections not accepted for a while: no descriptors left");
                // A mask of 0 silences the listening socket; the timer restores EPOLLIN after 200
                // ms if the endpoint still exists and still listens.
                NetThread::instance().rewatch(listenToken_, 0);
                std::weak_ptr<StreamEndpoint> weak = shared_from_this();
                NetThread::instance().postAfter(200, [weak] {
                    if (auto self = weak.lock())
                        if (self->listenFd_ >= 0)
                            NetThread::instance().rewatch(self->listenToken_, EPOLLIN);
                });
                return;
            }
            if (fd < 0)
                return;
            char ip[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
            logging::source_scope source(ip);
            // A connection beyond maxClients is accepted only to be closed and logged; the loop
            // goes on to the next.
            if (peers_.size() >= maxClients_) {
                netLog(std::string("stream connection from ") + ip + " refused: " + std::to_string(maxClients_) +
                       " peers already");
                ::close(fd);
                continue;
            }
            tune(fd);
            // Server peer ids count up from 1 and are never reused, so a stale id cannot name a
            // newer peer.
            const PeerId id = nextId_++;
            Peer& p = peers_[id];
            p.fd = fd;
            p.reader = std::make_unique<FrameReader>(maxFrame_);
            p.ip = ip;
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                // The queue is created together with the peer; until then sends to this id are
                // dropped.
                queues_[id].ip = ip;
            }
            auto self = shared_from_this();
            p.token = NetThread::instance().watch(fd, EPOLLIN, [self, id](std::uint32_t ev) { self->onReady(id, ev); });
            invoke(&StreamEndpoint::onJoined, id);
        }
    }

    void onReady(PeerId id, std::uint32_t events)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        // SO_ERROR tells whether the non-blocking connect succeeded; on success the socket moves
        // from EPOLLOUT to EPOLLIN, queue 0 is created so sends start to be kept, and onStarted
        // runs before onJoined(0).
        if (it->second.connecting) {
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(it->second.fd, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) {
                closePeer(id, false);
                invoke(&StreamEndpoint::onFailed);
                return;
            }
            it->second.connecting = false;
            it->second.reader = std::make_unique<FrameReader>(maxFrame_);
            NetThread::instance().rewatch(it->second.token, EPOLLIN);
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                queues_[0];
            }
            connected = true;
            invoke(&StreamEndpoint::onStarted);
            invoke(&StreamEndpoint::onJoined, PeerId(0));
            return;
        }
        if (events & EPOLLOUT) {
            write(id, it->second);
            // Writing may close the peer on a send error, so it is looked up again before reading.
            it = peers_.find(id);
            if (it == peers_.end())
                return;
        }
        // Errors and hang-ups go to read too, where a failing recv or end of stream closes the
        // peer with onLeft.
        if (events & (EPOLLIN | EPOLLERR | EPOLLHUP))
            read(id, it->second);
    }

    void read(PeerId id, Peer& p)
    {
        // One static buffer serves all peers; that holds because read runs only on the network
        // thread.
        static std::uint8_t buffer[64 * 1024]; // the network thread's only
        logging::source_scope source(p.ip);
        std::size_t taken = 0;
        // At most kReadPerPass bytes, four full 64 KiB reads, are taken from one peer per pass;
        // the rest stays readable for the next pass.
        while (taken < kReadPerPass) {
            const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n < 0 && errno == EINTR)
                continue;
            // recv returning 0 is end of stream; it and any error other than EAGAIN or EINTR close
            // the peer and report it as left.
            if (n <= 0) {
                closePeer(id, true);
                return;
            }
            taken += static_cast<std::size_t>(n);
            FrameReader* reader = p.reader.get();
            const int fd = p.fd;
            const bool ok = reader->feed(buffer, static_cast<std::size_t>(n), [this, id](IPacketConnection::Bytes& frame) {
                invoke(&StreamEndpoint::onPacket, id, ChannelId(0), frame);
            });
            // A handler may have closed the peer (never on this thread's
            // stack today, but cheap to check).
            auto it = peers_.find(id);
            // The fd is compared too, since the client's id 0 may belong to a new connection by
            // now.
            if (it == peers_.end() || it->second.fd != fd)
                return;
            // Frames completed before the oversized header have already been handed to the
            // handler.
            if (!ok) {
                netLog("stream peer " + std::to_string(id) + " announced a packet of " +
                       std::to_string(reader->refusedLength()) + " bytes (limit " + std::to_string(maxFrame_) +
                       "): disconnected");
                closePeer(id, true);
                return;
            }
        }
    }

    // Writes what the kernel takes now; asks for EPOLLOUT while more waits.
    void write(PeerId id, Peer& p)
    {
        bool drained = false, more = false, failed = false;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            auto qi = queues_.find(id);
            if (qi == queues_.end())
                return;
            Queue& q = qi->second;
            // Keeps writing until the queue is empty, the kernel's buffer is full (EAGAIN) or
            // another error occurs.
            while (!q.frames.empty()) {
                iovec iov[64];
                int count = 0;
                std::size_t skip = q.offset;
                // Up to two iovecs per frame are added while count is below 63, so at most 64 are
                // used. With offset 2 the first frame sends header bytes 2 and 3 and then all its
                // data; with offset 10 it sends data from byte 6.
                for (auto f = q.frames.begin(); f != q.frames.end() && count < 63; ++f) {
                    const std::size_t headerLeft = skip < 4 ? 4 - skip : 0;
                    if (headerLeft > 0)
                        iov[count++] = {f->header + (4 - headerLeft), headerLeft};
                    const std::size_t dataSkip = skip > 4 ? skip - 4 : 0;
                    if (f->data.size() > dataSkip)
                        iov[count++] = {f->data.data() + dataSkip, f->data.size() - dataSkip};
                    skip = 0;
                }
                const ssize_t n = ::writev(p.fd, iov, count);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    failed = errno != EAGAIN && errno != EWOULDBLOCK;
                    break;
                }
                std::size_t left = static_cast<std::size_t>(n);
                // The written count is then walked across frames: whole frames are popped and the
                // written part of a partly sent one is kept in offset.
                q.bytes -= left;
                while (left > 0) {
                    Frame& f = q.frames.front();
                    const std::size_t rest = f.data.size() + 4 - q.offset;
                    if (left >= rest) {
                        left -= rest;
                        q.offset = 0;
                        q.frames.pop_front();
                    } else {
                        q.offset += left;
                        left = 0;
                    }
                }
            }
            more = !q.frames.empty();
            // Full and drained use hysteresis: marked full at 1 MiB, drained only below 512 KiB,
            // so onDrained fires once per full cycle rather than at every write.
            if (q.full && q.bytes < kQueueFullBytes / 2) {
                q.full = false;
                drained = true;
            }
        }
        if (failed) {
            closePeer(id, true);
            return;
        }
        // EPOLLOUT is requested only while frames remain, and epoll is changed only when that need
        // changes.
        if (more != p.wantWrite) {
            p.wantWrite = more;
            NetThread::instance().rewatch(p.token, more ? (EPOLLIN | EPOLLOUT) : EPOLLIN);
        }
        if (drained)
            invoke(&StreamEndpoint::onDrained, id);
    }

    void dropOverfull(PeerId id)
    {
        auto it = peers_.find(id);
        // The log source is the peer's ip while it is still known, else empty.
        logging::source_scope source(it == peers_.end() ? std::string() : it->second.ip);
        netLog("stream peer " + std::to_string(id) + " disconnected: more than " + std::to_string(maxUnsent) +
               " bytes unsent");
        closePeer(id, true);
    }

    bool client_;
    std::size_t maxFrame_;
    std::size_t maxClients_ = 0;
    int listenFd_ = -1;
    std::uint64_t listenToken_ = 0;
    std::map<PeerId, Peer> peers_;
    PeerId nextId_ = 1;
    mutable std::mutex queueMutex;
    std::map<PeerId, Queue> queues_; // connected peers only
};

template <class Interface>
StreamConnection<Interface>::StreamConnection(bool client, std::size_t maxFrameBytes)
    : endpoint_(std::make_shared<StreamEndpoint>(client, maxFrameBytes))
{
    endpoint::requireThread();
}

template <class Interface>
StreamConnection<Interface>::~StreamConnection()
{
    stop();
}

template <class Interface>
void StreamConnection<Interface>::setPacketHandler(IPacketConnection::PacketHandler handler)
{
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onPacket, std::move(handler));
}

template <class Interface>
void StreamConnection<Interface>::setPeerHandlers(IPacketConnection::PeerHandler joined,
                                                  IPacketConnection::PeerHandler left)
{
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onJoined, std::move(joined));
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onLeft, std::move(left));
}

template <class Interface>
void StreamConnection<Interface>::setDrainedHandler(IPacketConnection::PeerHandler handler)
{
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onDrained, std::move(handler));
}

template <class Interface>
void StreamConnection<Interface>::send(PeerId peer, ChannelId, IPacketConnection::Bytes data, bool)
{
    // Channel and reliability are ignored: every packet goes in order over the one stream. An
    // oversized packet is logged and dropped without telling the caller.
    if (data.size() > kMaxPacketBytes) {
        netLog("packet of " + std::to_string(data.size()) + " bytes refused: larger than the limit");
        return;
    }
    endpoint_->enqueue(peer, std::move(data));
}

template <class Interface>
bool StreamConnection<Interface>::paced() const
{
    // Always paced: sends are queued, and sendQueueFull and the drained handler tell callers when
    // to hold back.
    return true;
}

template <class Interface>
bool StreamConnection<Interface>::sendQueueFull(PeerId peer) const
{
    return endpoint_->queueFull(peer);
}

template <class Interface>
bool StreamConnection<Interface>::waitUntilSent(int timeoutMs)
{
    return endpoint::waitUntilSent(endpoint_, timeoutMs);
}

template <class Interface>
void StreamConnection<Interface>::disconnect(PeerId peer)
{
    endpoint::disconnect(endpoint_, peer);
}

template <class Interface>
void StreamConnection<Interface>::stop()
{
    endpoint::stop(endpoint_);
}

// Explicit instantiation emits the template members defined in this file for both the client and
// the server interface.
template class StreamConnection<IClientPacketConnection>;
template class StreamConnection<IServerPacketConnection>;

void StreamClientConnection::subscribeToConnectionStarted(std::function<void()> handler)
{
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onStarted, std::move(handler));
}

void StreamClientConnection::subscribeToConnectionFailed(std::function<void()> handler)
{
    endpoint::setHandler(*endpoint_, &StreamEndpoint::onFailed, std::move(handler));
}

void StreamClientConnection::connect(const Address& address, std::uint32_t, std::uint32_t timeoutMs)
{
    auto ep = endpoint_;
    // The second argument is not used. Connecting happens later on the network thread; the outcome
    // arrives through the started or failed handler.
    NetThread::instance().post([ep, address, timeoutMs] { ep->connectTo(address, timeoutMs); });
}

bool StreamClientConnection::connected() const
{
    return endpoint_->connected;
}

StreamServerConnection::StreamServerConnection(std::size_t maxFrameBytes) : StreamConnection(false, maxFrameBytes)
{
    // A server starts with kDefaultMaxUnsentBytes as its per-peer limit; setMaxUnsentBytes
    // replaces it, and 0 removes it.
    endpoint_->maxUnsent = kDefaultMaxUnsentBytes;
}

void StreamServerConnection::setMaxUnsentBytes(std::size_t bytes)
{
    endpoint_->maxUnsent = bytes;
}

std::string StreamServerConnection::peerIp(PeerId peer) const
{
    return endpoint_->peerIp(peer);
}

bool StreamServerConnection::listen(const Address& address, std::size_t maxClients)
{
    bool ok = false;
    auto ep = endpoint_;
    // Runs listenOn on the network thread and waits with call's default timeout; false when
    // listening fails or does not finish in time.
    if (!NetThread::instance().call([&] { ok = ep->listenOn(address, maxClients); }))
        return false;
    return ok;
}

} // namespace net
} // namespace yake
