#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/corelane/net/StreamFrames.h"

namespace collab_server {

class IdleConnection;

/// A bare TCP connection to the server's file port from a chosen loopback
/// source address: sends the file packets it is told, framed as the port
/// wants them, and keeps the ones it receives. Tests and benchmarks play slow,
/// silent or abusive senders with it. Not thread-safe.
class RawFileConnection {
public:
    using Bytes = std::vector<std::uint8_t>;

    /// `Wait`: the constructor returns once the connection is made or failed.
    /// `Start`: it only begins it, so that one thread can hold many
    /// connections still being made; see waitUntilConnected.
    enum class Connect { Wait, Start };

    RawFileConnection(const std::string& sourceIp, const std::string& serverIp, std::uint16_t port = 40001,
                      Connect how = Connect::Wait);
    ~RawFileConnection();
    RawFileConnection(const RawFileConnection&) = delete;
    RawFileConnection& operator=(const RawFileConnection&) = delete;

    /// Waits up to `ms` (0: only looks) until the connection is made (true)
    /// or failed.
    bool waitUntilConnected(int ms);
    bool connected() const { return connected_; }
    /// The connection failed, never opened, or poll saw the server close it.
    bool dropped() const { return fd_ < 0; }
    /// Sends one packet as a frame (waits until the socket took it all);
    /// false when not connected.
    bool send(const Bytes& packet);
    /// Takes in what arrived within up to `ms`.
    void poll(int ms);
    /// Polls until a packet is in (true, taken into `packet`) or `ms` pass.
    bool next(Bytes& packet, int ms);

    /// Asks `events` (connected, its own address) for a pairing token and
    /// presents it here; true when it was sent.
    bool pairWith(IdleConnection& events, int ms);

    // The file packets (PROTOCOL.md, Files).
    static Bytes begin(std::uint32_t id, std::int32_t folderId, const std::string& name, std::uint64_t size);
    static Bytes chunk(std::uint32_t id, std::size_t bytes, std::uint8_t fill = 'c');
    static Bytes end(std::uint32_t id);
    /// Kind and transfer id of a packet the server sent (false when too short).
    static bool kindAndId(const Bytes& packet, std::uint8_t& kind, std::uint32_t& id);

private:
    void close();

    int fd_ = -1;
    bool connected_ = false;
    yake::net::FrameReader reader_;
    std::deque<Bytes> received_;
};

} // namespace collab_server
