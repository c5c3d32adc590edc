#include "tools/collab_server/ConnectionGuard.h"

#include <unordered_map>

namespace collab_server {

ConnectionGuard::Admission ConnectionGuard::admit(Port port, yake::net::PeerId peer, const std::string& ip,
                                                  Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Admission out;
    std::size_t total = 0, fromIp = 0;
    for (const auto& c : connections_)
        if (isPending(c.second)) {
            ++total;
            fromIp += c.second.ip == ip ? 1 : 0;
        }
    if (fromIp >= limits_.pendingPerAddress)
        return out;
    if (total >= limits_.pendingTotal) {
        auto victim = giveWay();
        if (victim == connections_.end())
            return out;
        victim->second.dropping = true;
        out.displacing = true;
        out.displaced = {static_cast<Port>(victim->first.first), victim->first.second};
        out.displacedIp = victim->second.ip;
    }
    State s;
    s.ip = ip;
    s.since = now;
    s.arrival = ++arrivals_;
    connections_[key(port, peer)] = s;
    if (port == Port::Files)
        settleFiles(ip, now);
    out.admitted = true;
    return out;
}

std::map<ConnectionGuard::Key, ConnectionGuard::State>::iterator ConnectionGuard::giveWay()
{
    // Runs for every newcomer at a full table: one count per address, then
    // one look-up per pending connection.
    std::unordered_map<std::string, std::size_t> held;
    for (const auto& c : connections_)
        if (isPending(c.second))
            ++held[c.second.ip];
    // Nothing worth a slot first, then no answer awaited; within each the
    // address holding most, then the oldest.
    auto rank = [](const State& s) { return s.busy ? 2 : s.heard ? 1 : 0; };
    auto best = connections_.end();
    std::size_t bestHeld = 0;
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const State& s = it->second;
        if (!isPending(s))
            continue;
        const std::size_t hs = held[s.ip];
        if (best != connections_.end()) {
            const State& b = best->second;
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
    if (++it->second.packets <= limits_.packetsBeforeLogin)
        return true;
    it->second.dropping = true;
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
    it->second.loggedIn = true;
    it->second.dropping = false;
    it->second.heard = true;
    settleFiles(it->second.ip, now);
}

void ConnectionGuard::loggedOut(yake::net::PeerId peer, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(Port::Events, peer));
    if (it == connections_.end() || !it->second.loggedIn)
        return;
    it->second.loggedIn = false;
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
    connections_.erase(it);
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
        if (answering.count(s.ip)) {
            s.since = now;
            continue;
        }
        s.dropping = true;
        out.push_back({static_cast<Port>(c.first.first), c.first.second});
    }
    return out;
}

std::size_t ConnectionGuard::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : connections_)
        n += isPending(c.second) ? 1 : 0;
    return n;
}

std::size_t ConnectionGuard::pendingFrom(const std::string& ip) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingFromLocked(ip);
}

std::size_t ConnectionGuard::pendingFromLocked(const std::string& ip) const
{
    std::size_t n = 0;
    for (const auto& c : connections_)
        n += (isPending(c.second) && c.second.ip == ip) ? 1 : 0;
    return n;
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
        const bool covered = sessions > 0;
        if (covered)
            --sessions;
        if (covered && !f->loggedIn) {
            f->loggedIn = true;
        } else if (!covered && f->loggedIn) {
            f->loggedIn = false;
            f->since = now;
        }
    }
}

} // namespace collab_server
