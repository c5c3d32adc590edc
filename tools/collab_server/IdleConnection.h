#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "collab/UserRegInfo.h"

namespace yake {
namespace net {
class NetEvent;
}
} // namespace yake

struct _ENetHost;
struct _ENetPeer;

namespace collab_server {

/// A bare connection to one of the server's ports from a chosen loopback source
/// address that sends only what it is told and keeps what it receives: tests
/// and benchmarks play idle or abusive clients with it. Not thread-safe; poll
/// it from one thread.
class IdleConnection {
public:
    IdleConnection(const std::string& sourceIp, const std::string& serverIp, std::uint16_t port);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    /// Runs the connection for up to `ms`; returns early when its state changes.
    void poll(int ms);
    /// Polls until connected (true) or dropped, for up to `ms`.
    bool waitUntilConnected(int ms);
    bool connected() const { return connected_; }
    /// The server ended the connection (or it failed to start).
    bool dropped() const { return dropped_; }
    /// Sends raw bytes (reliable) or one encoded event; false when not connected.
    bool send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = 3);
    bool send(const yake::net::NetEvent& event, std::uint8_t channel = 3);
    /// Packets queued and not yet sent (or sent and not yet acknowledged).
    std::size_t unsent() const;
    /// Polls until a packet is in (true, taken into `packet`) or `ms` pass.
    bool next(std::vector<std::uint8_t>& packet, int ms);
    /// Polls until a packet starting with `id` is in (earlier ones are
    /// discarded); true with it in `packet`.
    bool nextWith(std::uint8_t id, std::vector<std::uint8_t>& packet, int ms);
    /// The int32 result of the next answer `id` (93 or 95); kNoAnswer when none came within `ms`.
    static constexpr int kNoAnswer = 999;
    int nextResult(std::uint8_t id, int ms);

    /// `password` scrambled as a client does, keyed by `name`.
    static std::string scrambled(const std::string& name, const std::string& password);
    /// A registration of `name` (e-mail name@example.org) with its password scrambled.
    static collab::UserRegInfo account(const std::string& name, const std::string& password);
    /// Sends 94 or 92 (log in) and returns the answer's result (kNoAnswer after `ms`).
    int registerAccount(const collab::UserRegInfo& info, int ms);
    int logIn(const std::string& name, const std::string& password, int ms);
    /// Leaves at once.
    void close();

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool dropped_ = false;
    std::deque<std::vector<std::uint8_t>> received_;
};

} // namespace collab_server
