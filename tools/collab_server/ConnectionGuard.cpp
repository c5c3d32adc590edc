#include "tools/collab_server/ConnectionGuard.h"

namespace collab_server {

bool ConnectionGuard::admit(Port port, yake::net::PeerId peer, const std::string& ip, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& c : connections_)
        total += c.second.loggedIn ? 0 : 1;
    if (total >= limits_.pendingTotal || pendingFromLocked(ip) >= limits_.pendingPerAddress)
        return false;
    connections_[key(port, peer)] = State{ip, false, false, now};
    if (port == Port::Files)
        settleFiles(ip, now);
    return true;
}

void ConnectionGuard::loggedIn(yake::net::PeerId peer, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(key(Port::Events, peer));
    if (it == connections_.end())
        return;
    it->second.loggedIn = true;
    it->second.dropping = false;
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
        n += c.second.loggedIn ? 0 : 1;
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
        n += (!c.second.loggedIn && c.second.ip == ip) ? 1 : 0;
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
