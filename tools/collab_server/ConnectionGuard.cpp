/*
 * Tracks every event and file connection in one map keyed by port and peer id, and keeps two
 * counts of pending ones, a total and one per address. `set` is the only place that changes the
 * loggedIn and dropping flags, so the counts move with them. Each public method takes the mutex
 * before it looks up or changes entries. `admit` may pick a victim through `giveWay`, and logins,
 * logouts, file arrivals and departures re-pair an address's file connections through
 * `settleFiles`. Connections marked dropping are handed back to be dropped, and `left` later
 * erases them.
 */
#include "tools/collab_server/ConnectionGuard.h"

#include <unordered_map>

namespace collab_server {

ConnectionGuard::Admission ConnectionGuard::admit(Port port, yake::net::PeerId peer, const std::string& ip,
                                                  Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Admission out;
    // The per-address limit is checked before any displacement, so an address at its limit cannot
    // push others out. The refused Admission has admitted false, and nothing is counted.
    if (pendingFromLocked(ip) >= limits_.pendingPerAddress)
        return out;
    if (pendingTotal_ >= limits_.pendingTotal) {
        // The newcomer takes a victim's slot instead of being refused. `giveWay` returns end()
        // only when no connection is pending, as with a pendingTotal of 0.
        auto victim = giveWay();
        if (victim == connections_.end())
            return out;
        set(victim->second, victim->second.loggedIn, true);
        // Marking the victim dropping removes it from the counts before the newcomer is counted,
        // so the total stays at the limit.
        out.displacing = true;
        out.displaced = {static_cast<Port>(victim->first.first), victim->first.second};
        out.displacedIp = victim->second.ip;
    }
    State s;
    s.ip = ip;
    s.since = now;
    s.arrival = ++arrivals_;
    // Starting as loggedIn makes `set(false, false)` see a change from not pending to pending,
    // which increments both counts.
    s.loggedIn = true; // counted by `set` below
    auto it = connections_.emplace(key(port, peer), s).first;
    set(it->second, false, false);
    // A new file connection may at once be covered by a logged-in event connection of the same
    // address.
    if (port == Port::Files)
        settleFiles(ip, now);
    out.admitted = true;
    return out;
}

std::map<ConnectionGuard::Key, ConnectionGuard::State>::iterator ConnectionGuard::giveWay()
{
    // Runs for every newcomer at a full table: one look-up per pending connection.
    // Nothing worth a slot first, then no answer awaited; within each the
    // address holding most, then the oldest.
    auto rank = [](const State& s) { return s.busy ? 2 : s.heard ? 1 : 0; };
    auto best = connections_.end();
    std::size_t bestHeld = 0;
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const State& s = it->second;
        if (!isPending(s))
            continue;
        const std::size_t hs = pendingFromLocked(s.ip);
        if (best != connections_.end()) {
            const State& b = best->second;
            // The candidate is skipped when it ranks higher (busy 2, heard 1, silent 0), or when
            // it ties in rank but its address holds fewer pending connections, or when it ties in
            // both but arrived later. For example, with silent connections from A (3 pending) and
            // B (5 pending), B's is chosen, and within B the lowest arrival wins.
            if (rank(s) != rank(b) ? rank(s) > rank(b) : hs != bestHeld ? hs < bestHeld : s.arrival > b.arrival)
                continue;
        }
        best = it;
        bestHeld = hs;
    }
    return best;
}

void ConnectionGuard::heard(Port port, yake::net::PeerId peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(port, peer));
    if (it != connections_.end())
        it->second.heard = true;
}

bool ConnectionGuard::received(Port port, yake::net::PeerId peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(port, peer));
    if (it == connections_.end() || !isPending(it->second))
        return true;
    // With packetsBeforeLogin at 64, the 64th packet passes and the 65th marks the connection
    // dropping and returns false. Unknown and non-pending connections are never limited.
    if (++it->second.packets <= limits_.packetsBeforeLogin)
        return true;
    set(it->second, false, true);
    return false;
}

void ConnectionGuard::working(yake::net::PeerId peer, bool busy)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(Port::Events, peer));
    if (it != connections_.end())
        it->second.busy = busy;
}

void ConnectionGuard::loggedIn(yake::net::PeerId peer, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(Port::Events, peer));
    if (it == connections_.end())
        return;
    set(it->second, true, false);
    // A logged-in connection counts as heard, so if it logs out later it still ranks as worth its
    // slot.
    it->second.heard = true;
    settleFiles(it->second.ip, now);
}

void ConnectionGuard::loggedOut(yake::net::PeerId peer, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(Port::Events, peer));
    if (it == connections_.end() || !it->second.loggedIn)
        return;
    set(it->second, false, it->second.dropping);
    it->second.since = now;
    it->second.packets = 0;
    settleFiles(it->second.ip, now);
}

void ConnectionGuard::left(Port port, yake::net::PeerId peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(port, peer));
    if (it == connections_.end())
        return;
    const std::string ip = it->second.ip;
    // Only file connections and logged-in event connections change how the
    // address's file connections are counted.
    const bool settle = port == Port::Files || it->second.loggedIn;
    set(it->second, true, it->second.dropping); // no longer counted
    connections_.erase(it);
    if (settle)
        settleFiles(ip, Clock::now());
}

std::vector<ConnectionGuard::Connection> ConnectionGuard::overdue(Clock::time_point now,
                                                                 const std::set<std::string>& answering)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Connection> out;
    for (auto& c : connections_) {
        State& s = c.second;
        if (s.loggedIn || s.dropping || now - s.since < limits_.loginWithin)
            continue;
        // Resetting `since` gives the connection a whole new window from now, not just a delay
        // until the next check.
        if (answering.count(s.ip)) {
            s.since = now;
            continue;
        }
        set(s, s.loggedIn, true);
        out.push_back({static_cast<Port>(c.first.first), c.first.second});
    }
    return out;
}

std::size_t ConnectionGuard::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingTotal_;
}

std::size_t ConnectionGuard::pendingFrom(const std::string& ip) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingFromLocked(ip);
}

std::size_t ConnectionGuard::pendingFromLocked(const std::string& ip) const
{
    auto it = pendingByIp_.find(ip);
    return it == pendingByIp_.end() ? 0 : it->second;
}

void ConnectionGuard::set(State& s, bool loggedIn, bool dropping)
{
    const bool was = isPending(s);
    s.loggedIn = loggedIn;
    s.dropping = dropping;
    const bool is = isPending(s);
    // For example, a pending connection that logs in goes from pending to not pending, which
    // decrements the total and its address's count. An address's entry is erased when it reaches
    // zero, so pendingByIp_ holds only addresses that have pending connections.
    if (was == is)
        return;
    if (is) {
        ++pendingTotal_;
        ++pendingByIp_[s.ip];
        return;
    }
    --pendingTotal_;
    auto it = pendingByIp_.find(s.ip);
    if (it != pendingByIp_.end() && --it->second == 0)
        pendingByIp_.erase(it);
}

void ConnectionGuard::settleFiles(const std::string& ip, Clock::time_point now)
{
    // As many file connections of the address count as logged in as it has
    // logged-in event connections, the oldest first; the rest are pending.
    std::size_t sessions = 0;
    for (const auto& c : connections_)
        if (c.first.first == static_cast<int>(Port::Events) && c.second.loggedIn && c.second.ip == ip)
            ++sessions;
    std::vector<State*> files;
    for (auto& c : connections_)
        if (c.first.first == static_cast<int>(Port::Files) && c.second.ip == ip && !c.second.dropping)
            files.push_back(&c.second);
    // Peer ids rise with arrival, so map order is arrival order.
    for (State* f : files) {
        // For example, with two logged-in event connections and three non-dropping file
        // connections, the first two files in map order count as logged in. The third becomes
        // pending with a fresh window.
        const bool covered = sessions > 0;
        if (covered)
            --sessions;
        if (covered && !f->loggedIn) {
            set(*f, true, f->dropping);
        } else if (!covered && f->loggedIn) {
            set(*f, false, f->dropping);
            f->since = now;
        }
    }
}

} // namespace collab_server
