/*
 * Counts failed logins per address and per (account, address) pair in two maps, and account
 * creations per address in a third, all under one mutex. failed feeds both failure counts through
 * count, which sets a hold time once a count reaches its limit; holds only reads those hold times,
 * so a caller asks holds before checking a password and then reports the outcome through failed or
 * succeeded. mayCreate and created keep a one-hour window of creation times per address, and
 * failed and mayCreate first let forgetOld drop stale entries.
 */
#include "tools/collab_server/LoginThrottle.h"

#include <algorithm>

namespace collab_server {

namespace {

constexpr auto kHour = std::chrono::hours(1);

// Walks the map and erases each entry whose value fails `keep`; erase returns the following
// iterator, so the loop never touches an erased one.
template <class Map, class Keep>
void eraseUnless(Map& map, Keep keep)
{
    for (auto it = map.begin(); it != map.end();)
        it = keep(it->second) ? std::next(it) : map.erase(it);
}

} // namespace

bool LoginThrottle::holds(const std::string& ip, const std::string& account, Clock::time_point now, std::string* why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto a = byAddress_.find(ip);
    // The address hold is checked first, so `why` names it when both counts hold.
    if (a != byAddress_.end() && now < a->second.heldUntil) {
        if (why)
            *why = "too many failed logins from this address";
        return true;
    }
    auto p = byAccount_.find({account, ip});
    if (p != byAccount_.end() && now < p->second.heldUntil) {
        if (why)
            *why = "too many failed logins of this account from this address";
        return true;
    }
    return false;
}

bool LoginThrottle::count(Failures& f, int limit, Clock::time_point now)
{
    // A failure reported while already held still counts and so lengthens the next hold.
    ++f.count;
    f.last = now;
    // A limit of zero or less turns this count off: it still counts but never holds.
    if (limit <= 0 || f.count < limit)
        return false;
    // The limit'th failure holds for the first delay, each later one twice as long.
    auto delay = limits_.firstDelay;
    // With limit 5 and the 1000 ms first delay, the 5th failure holds 1 s and the 7th runs the
    // loop twice and holds 4 s; the loop stops once the delay reaches the longest, so the doubling
    // cannot overflow however high the count.
    for (int i = limit; i < f.count && delay < limits_.longestDelay; ++i)
        delay *= 2;
    f.heldUntil = now + std::min(delay, limits_.longestDelay);
    return true;
}

bool LoginThrottle::failed(const std::string& ip, const std::string& account, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    forgetOld(now);
    const bool byAddress = count(byAddress_[ip], limits_.failuresPerAddress, now);
    const bool byAccount = count(byAccount_[{account, ip}], limits_.failuresPerAccount, now);
    return byAddress || byAccount;
}

void LoginThrottle::succeeded(const std::string& ip, const std::string& account)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the pair's count is cleared; the address keeps its failures, so a success does not lift
    // an address hold.
    byAccount_.erase({account, ip});
}

bool LoginThrottle::mayCreate(const std::string& ip, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    forgetOld(now);
    auto it = created_.find(ip);
    // An address with no creations yet may create unless the limit is zero or less.
    if (it == created_.end())
        return limits_.accountsPerAddressHour > 0;
    // Times are pushed in order, so popping from the front until one is younger than an hour
    // leaves just the last hour's creations.
    while (!it->second.empty() && now - it->second.front() >= kHour)
        it->second.pop_front();
    return it->second.size() < static_cast<std::size_t>(std::max(limits_.accountsPerAddressHour, 0));
}

void LoginThrottle::created(const std::string& ip, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    created_[ip].push_back(now);
}

void LoginThrottle::forgetOld(Clock::time_point now)
{
    // At most once a minute: counts whose last failure is older than the longest
    // hold (and an hour) and creation times older than an hour go.
    if (now - lastSweep_ < std::chrono::minutes(1))
        return;
    lastSweep_ = now;
    // Failure counts are kept at least an hour even when the longest hold is shorter.
    const auto keepFor = std::max<Clock::duration>(limits_.longestDelay, kHour);
    auto recent = [&](const Failures& f) { return now < f.heldUntil || now - f.last < keepFor; };
    eraseUnless(byAddress_, recent);
    eraseUnless(byAccount_, recent);
    eraseUnless(created_, [&](std::deque<Clock::time_point>& times) {
        while (!times.empty() && now - times.front() >= kHour)
            times.pop_front();
        return !times.empty();
    });
}

} // namespace collab_server
