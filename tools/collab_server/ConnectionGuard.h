#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/corelane/net/SendOptions.h"

namespace collab_server {

/// Bounds on connections that have not logged in.
struct GuardLimits {
    std::size_t pendingPerAddress = 16;
    std::size_t pendingTotal = 128;
    std::chrono::milliseconds loginWithin{10000};
    /// A file connection that has not presented its pairing token by then is dropped.
    std::chrono::milliseconds pairWithin{5000};
    /// Packets a connection may send while pending (a client sends a few
    /// requests before its login is answered); one more drops it.
    std::size_t packetsBeforeLogin = 64;
    /// Messages an event connection may start while pending, counted by the
    /// transport as they arrive (resent ones and those a loss holds back
    /// included, before any work is spent on them); one more drops it.
    std::size_t messagesArrivingBeforeLogin = 256;
};

/// Which connections the server keeps while they have not logged in. A new
/// connection is pending until its client logs in on the event port; a file
/// connection counts as logged in while its address has more logged-in event
/// connections than logged-in file connections. Pending connections are
/// limited per source address, and one still pending after the login window
/// is handed back to be dropped. When all pending slots are taken a newcomer
/// is not refused: a pending connection gives way to it, the first of those
/// that have sent nothing worth a slot (no login or registration; a file
/// connection that has not paired), then of those that wait for no answer,
/// from the address that holds the most, the oldest first. Thread-safe.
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

    /// What becomes of a newcomer: kept or not (then it is not counted and
    /// must be dropped), and the pending connection that gives way to it
    /// (`displacing`; no longer counted, to be dropped at once).
    struct Admission {
        bool admitted = false;
        bool displacing = false;
        Connection displaced{Port::Events, 0};
        std::string displacedIp;
        explicit operator bool() const { return admitted; }
    };

    explicit ConnectionGuard(Limits limits = Limits()) : limits_(limits) {}

    const Limits& limits() const { return limits_; }

    /// A connection arrived from `ip`; refused only beyond the limit of its
    /// address. When the pending connections are at their total, one of them
    /// gives way (connections waiting for an answer, see `working`, last).
    Admission admit(Port port, yake::net::PeerId peer, const std::string& ip, Clock::time_point now);
    /// The connection sent something worth its slot: a login or a registration
    /// (event port), its pairing token (file port).
    void heard(Port port, yake::net::PeerId peer);
    /// A packet arrived on the connection: false once a pending connection has
    /// sent more than `packetsBeforeLogin` (it must be dropped; it no longer counts).
    bool received(Port port, yake::net::PeerId peer);
    /// The server began (true) or ended (false) slow work for the event
    /// connection `peer`; it gives way to newcomers last meanwhile.
    void working(yake::net::PeerId peer, bool busy);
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
        std::uint64_t arrival = 0; // order of admission
        bool heard = false;
        bool busy = false;
        std::size_t packets = 0; // while pending
    };
    using Key = std::pair<int, yake::net::PeerId>;
    static Key key(Port port, yake::net::PeerId peer) { return {static_cast<int>(port), peer}; }
    // Re-pairs the file connections of `ip` with its logged-in event connections.
    void settleFiles(const std::string& ip, Clock::time_point now);
    std::size_t pendingFromLocked(const std::string& ip) const;
    static bool isPending(const State& s) { return !s.loggedIn && !s.dropping; }
    // The pending connection that gives way to a newcomer; end() when none may.
    std::map<std::pair<int, yake::net::PeerId>, State>::iterator giveWay();

    Limits limits_;
    mutable std::mutex mutex_;
    // Sets the state's flags, keeping the counts of pending connections.
    void set(State& s, bool loggedIn, bool dropping);

    std::map<Key, State> connections_;
    std::uint64_t arrivals_ = 0;
    std::size_t pendingTotal_ = 0;
    std::unordered_map<std::string, std::size_t> pendingByIp_;
};

} // namespace collab_server
