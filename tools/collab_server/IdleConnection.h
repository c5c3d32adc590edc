#pragma once

#include <cstdint>
#include <string>

struct _ENetHost;
struct _ENetPeer;

namespace collab_server {

/// A bare connection to the server's event port from a chosen loopback source
/// address that never sends anything: tests and benchmarks play idle or
/// abusive clients with it. Not thread-safe; poll it from one thread.
class IdleConnection {
public:
    IdleConnection(const std::string& sourceIp, const std::string& serverIp, std::uint16_t port);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    /// Runs the connection for up to `ms`; returns early when its state changes.
    void poll(int ms);
    bool connected() const { return connected_; }
    /// The server ended the connection (or it failed to start).
    bool dropped() const { return dropped_; }
    /// Leaves at once.
    void close();

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool dropped_ = false;
};

} // namespace collab_server
