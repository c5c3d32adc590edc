/*
 * Opens a non-blocking TCP socket bound to a chosen source address and exchanges length-prefixed
 * frames with the server: send writes a 4-byte length and the packet, and poll drains whatever
 * arrived into the frame reader, whose callback appends each complete frame to a queue that next
 * hands out in order. Once the socket closes, fd_ is -1 and connected_ false, but frames already
 * queued stay readable. The static helpers build and parse the file packets, copying integers in
 * host byte order.
 */
#include "tools/collab_server/RawFileConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "tools/collab_server/IdleConnection.h"

namespace collab_server {

namespace {

template <class T>
void append(RawFileConnection::Bytes& out, T value)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value); // little-endian host
}

} // namespace

RawFileConnection::RawFileConnection(const std::string& sourceIp, const std::string& serverIp, std::uint16_t port,
                                     Connect how)
    : reader_(1u << 20)
{
    sockaddr_in source{}, server{};
    source.sin_family = server.sin_family = AF_INET;
    server.sin_port = htons(port);
    // An address that does not parse leaves no socket, so dropped() is true.
    if (::inet_pton(AF_INET, sourceIp.c_str(), &source.sin_addr) != 1 ||
        ::inet_pton(AF_INET, serverIp.c_str(), &server.sin_addr) != 1)
        return;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // Binding before connect makes the server see `sourceIp` as the client address.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        close();
        return;
    }
    // The socket is non-blocking, so connect usually reports EINPROGRESS and is finished later by
    // waitUntilConnected; any other error closes it.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0)
        connected_ = true;
    else if (errno != EINPROGRESS)
        close();
    else if (how == Connect::Wait)
        waitUntilConnected(-1); // as long as a blocking connect would take
}

RawFileConnection::~RawFileConnection()
{
    close();
}

void RawFileConnection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    connected_ = false;
}

bool RawFileConnection::waitUntilConnected(int ms)
{
    // Already connected or already failed: nothing to wait for.
    if (connected_ || fd_ < 0)
        return connected_;
    pollfd p{fd_, POLLOUT, 0};
    int ready;
    // Retries poll when a signal interrupts it; a negative `ms` waits without limit.
    while ((ready = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    if (ready == 0)
        return false; // still being made
    int error = 0;
    socklen_t length = sizeof error;
    // Writable alone does not mean connected: SO_ERROR holds the outcome of the pending connect,
    // and any error closes the socket.
    if (ready < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
        (p.revents & (POLLERR | POLLHUP))) {
        close();
        return false;
    }
    connected_ = true;
    return true;
}

bool RawFileConnection::send(const Bytes& packet)
{
    if (!connected_)
        return false;
    // The frame is the 32-bit packet length, then the packet: a 10-byte packet becomes 14 bytes.
    Bytes frame(4 + packet.size());
    const auto length = static_cast<std::uint32_t>(packet.size());
    std::memcpy(frame.data(), &length, 4); // little-endian host
    if (!packet.empty())
        std::memcpy(frame.data() + 4, packet.data(), packet.size());
    std::size_t done = 0;
    while (connected_ && done < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
        const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // With the send buffer full, waits up to 100 ms for room and then reads what the
            // server sent, so neither side stalls on full buffers; that poll(0) may close the
            // socket, which ends the loop.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            poll(0); // whatever the server answered meanwhile
        } else {
            close();
        }
    }
    return connected_;
}

void RawFileConnection::poll(int ms)
{
    if (fd_ < 0)
        return;
    pollfd p{fd_, POLLIN, 0};
    // Waits once, then reads without waiting until recv reports EAGAIN, taking in all that is
    // buffered.
    if (::poll(&p, 1, ms) <= 0)
        return;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            // A false return from feed is treated as a broken stream and closes the connection.
            if (!reader_.feed(buffer, static_cast<std::size_t>(n), [this](Bytes& f) { received_.push_back(std::move(f)); })) {
                close();
                return;
            }
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            close(); // the server closed it (0) or it failed
            return;
        }
    }
}

bool RawFileConnection::next(Bytes& packet, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Polls in slices of at most 10 ms until a frame is queued, the time is up or the socket
    // closes; with `ms` 0 it only returns what is already queued.
    while (received_.empty() && fd_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        poll(static_cast<int>(left < 10 ? left : 10));
    }
    if (received_.empty())
        return false;
    packet = std::move(received_.front());
    received_.pop_front();
    return true;
}

bool RawFileConnection::pairWith(IdleConnection& events, int ms)
{
    std::vector<std::uint8_t> token;
    // The reply must be exactly 18 bytes.
    if (!events.send(std::vector<std::uint8_t>{0xFF, 0x00}) || !events.nextWith(0xFF, token, ms) || token.size() != 18)
        return false;
    // The packet sent is the reply without its first byte and with its new first byte set to 6, 17
    // bytes in all.
    Bytes pair(token.begin() + 1, token.end()); // 01 and the token: 06 and the token
    pair[0] = 6;
    return send(pair);
}

RawFileConnection::Bytes RawFileConnection::begin(std::uint32_t id, std::int32_t folderId, const std::string& name,
                                                  std::uint64_t size)
{
    // Layout: kind 1, id, folder id, name length, name, size; for the name "a.txt" that is
    // 1+4+4+4+5+8 = 26 bytes.
    Bytes b{1};
    append(b, id);
    append(b, folderId);
    append(b, static_cast<std::uint32_t>(name.size()));
    const std::size_t at = b.size();
    b.resize(at + name.size());
    std::memcpy(b.data() + at, name.data(), name.size());
    append(b, size);
    return b;
}

RawFileConnection::Bytes RawFileConnection::chunk(std::uint32_t id, std::size_t bytes, std::uint8_t fill)
{
    Bytes b{2};
    append(b, id);
    // Kind 2 and the id, then `bytes` copies of `fill`: chunk(7, 3) is 8 bytes.
    b.resize(b.size() + bytes, fill);
    return b;
}

RawFileConnection::Bytes RawFileConnection::end(std::uint32_t id)
{
    Bytes b{3};
    append(b, id);
    return b;
}

bool RawFileConnection::kindAndId(const Bytes& packet, std::uint8_t& kind, std::uint32_t& id)
{
    // Every packet needs its kind byte and a 4-byte id.
    if (packet.size() < 5)
        return false;
    kind = packet[0];
    std::memcpy(&id, packet.data() + 1, 4);
    return true;
}

} // namespace collab_server
