#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace collab_server {

/// Bounds on guessing passwords and on making accounts (PROTOCOL.md).
struct ThrottleLimits {
    /// Failed logins of one account from one address before it is held back.
    int failuresPerAccount = 5;
    /// Failed logins from one address (any accounts) before it is held back.
    int failuresPerAddress = 20;
    /// The first hold; each further failure doubles it, up to `longestDelay`.
    std::chrono::milliseconds firstDelay{1000};
    std::chrono::milliseconds longestDelay{300000};
    /// Accounts made from one address within an hour.
    int accountsPerAddressHour = 10;
};

/// Failed logins per source address and per (account, address), and accounts
/// made per address. Once a count reaches its limit, attempts are held back
/// (answered at once as failed, without hashing) for a delay that doubles with
/// every further failure; a success clears its (account, address) count, and
/// counts without a failure for a while are forgotten. An address never
/// throttles another. Thread-safe.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginThrottle(ThrottleLimits limits = ThrottleLimits()) : limits_(limits) {}
    const ThrottleLimits& limits() const { return limits_; }

    /// Whether a login of `account` from `ip` is held back now; `why` says by which count.
    bool holds(const std::string& ip, const std::string& account, Clock::time_point now, std::string* why = nullptr);
    /// A failed login; true when it (re)starts a hold.
    bool failed(const std::string& ip, const std::string& account, Clock::time_point now);
    void succeeded(const std::string& ip, const std::string& account);

    /// Whether `ip` may make one more account now.
    bool mayCreate(const std::string& ip, Clock::time_point now);
    void created(const std::string& ip, Clock::time_point now);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point heldUntil;
    };
    bool count(Failures& f, int limit, Clock::time_point now);
    void forgetOld(Clock::time_point now);

    ThrottleLimits limits_;
    std::mutex mutex_;
    std::map<std::string, Failures> byAddress_;
    std::map<std::pair<std::string, std::string>, Failures> byAccount_;
    std::map<std::string, std::deque<Clock::time_point>> created_;
    Clock::time_point lastSweep_{};
};

} // namespace collab_server
