#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/corelane/net/SendOptions.h"

namespace collab_server {

/// Bounds on connections that have not logged in.
struct GuardLimits {
    std::size_t pendingPerAddress = 16;
    std::size_t pendingTotal = 128;
    std::chrono::milliseconds loginWithin{10000};
};

/// Which connections the server keeps while they have not logged in. A new
/// connection is pending until its client logs in on the event port; a file
/// connection counts as logged in while its address has more logged-in event
/// connections than logged-in file connections. Pending connections are
/// limited per source address and in total, and one still pending after the
/// login window is handed back to be dropped. Thread-safe.
class ConnectionGuard {
public:
    using Clock = std::chrono::steady_clock;
    enum class Port { Events, Files };

    using Limits = GuardLimits;
    struct Connection {
        Port port;
        yake::net::PeerId peer;
        bool operator==(const Connection& o) const { return port == o.port && peer == o.peer; }
    };

    explicit ConnectionGuard(Limits limits = Limits()) : limits_(limits) {}

    const Limits& limits() const { return limits_; }

    /// A connection arrived from `ip`: true to keep it, false when it breaks a
    /// limit (then it is not counted and must be dropped).
    bool admit(Port port, yake::net::PeerId peer, const std::string& ip, Clock::time_point now);
    /// The event connection `peer` logged in, or logged out (pending again,
    /// with a fresh window).
    void loggedIn(yake::net::PeerId peer, Clock::time_point now);
    void loggedOut(yake::net::PeerId peer, Clock::time_point now);
    /// A connection went away.
    void left(Port port, yake::net::PeerId peer);
    /// Pending connections whose window has passed; each is returned once.
    /// Those of an address in `answering` (the server is still working on a
    /// login from there) get a fresh window instead.
    std::vector<Connection> overdue(Clock::time_point now, const std::set<std::string>& answering = {});

    std::size_t pending() const;
    std::size_t pendingFrom(const std::string& ip) const;

private:
    struct State {
        std::string ip;
        bool loggedIn = false;
        bool dropping = false;
        Clock::time_point since;
    };
    using Key = std::pair<int, yake::net::PeerId>;
    static Key key(Port port, yake::net::PeerId peer) { return {static_cast<int>(port), peer}; }
    // Re-pairs the file connections of `ip` with its logged-in event connections.
    void settleFiles(const std::string& ip, Clock::time_point now);
    std::size_t pendingFromLocked(const std::string& ip) const;

    Limits limits_;
    mutable std::mutex mutex_;
    std::map<Key, State> connections_;
};

} // namespace collab_server
