#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/corelane/log_listener.h"

namespace collab_server {

/// Bounds on what one remote address makes the server log.
struct LogLimits {
    /// Lines of one kind from one address written whole per interval.
    std::size_t linesPerKind = 20;
    std::chrono::milliseconds interval{10000};
    /// Bytes of whole lines from one address per minute.
    std::size_t bytesPerMinute = std::size_t(256) << 10;
    /// Addresses remembered; past it the one heard from least recently is forgotten.
    std::size_t addresses = 1024;
    /// Kinds of line remembered per address; later kinds count as one.
    std::size_t kindsPerAddress = 32;
};

/// Decides which of the lines caused by a remote address are written: of each
/// kind the first few per interval, then one notice "N more like this from
/// ADDRESS suppressed" per interval; and no more than a byte budget per minute
/// of whole lines. Its own memory is bounded: per address a bounded number of
/// kinds, and a bounded number of addresses. Not thread-safe.
class LogLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogLimiter(LogLimits limits = LogLimits()) : limits_(limits) {}

    /// One line of `kind` from `address`, `bytes` long: true to write it.
    /// Notices of lines held back whose interval has ended come first in `notices`.
    bool pass(const std::string& address, const std::string& kind, std::size_t bytes, Clock::time_point now,
              std::vector<std::string>& notices);
    /// The notices of intervals ended by `now` (call it now and then, so that
    /// they come also when the address has gone quiet).
    void flush(Clock::time_point now, std::vector<std::string>& notices);
    /// Addresses remembered now.
    std::size_t addresses() const { return addresses_.size(); }

    /// The kind of a line: its channel and its text, numbers and quoted parts
    /// left out (so that "event 200 dropped" and "event 201 dropped" are alike).
    static std::string kindOf(const std::string& channel, const std::string& text);

private:
    struct Kind {
        Clock::time_point start;
        std::size_t lines = 0;
        std::size_t held = 0;
    };
    struct Address {
        Clock::time_point minute;
        std::size_t bytes = 0;
        std::uint64_t seen = 0; // key in order_
        std::map<std::string, Kind> kinds;
    };

    // Ends the intervals of `address` that are over by `now`.
    void settle(const std::string& ip, Address& a, Clock::time_point now, bool all, std::vector<std::string>& notices);
    static std::string notice(std::size_t held, const std::string& ip, const std::string& kind);

    LogLimits limits_;
    std::map<std::string, Address> addresses_;
    std::map<std::uint64_t, std::string> order_; // least recently heard from first
    std::set<std::string> holding_;              // addresses with lines held back
    std::uint64_t next_ = 0;
};

/// The server's log listener: each line is formatted as on stderr and written
/// by a thread of its own, so that no thread that logs (the network thread
/// above all) waits for the disk; lines logged under a
/// `yake::logging::source_scope` pass a LogLimiter for that address first.
/// At most `maxQueuedBytes` wait; lines beyond are counted and the count is
/// written once the queue has room.
class BoundedLog : public yake::logging::log_listener {
public:
    using Writer = std::function<void(const std::string&)>;
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(4) << 20;

    /// `write` takes each line with its newline (default: stderr).
    explicit BoundedLog(LogLimits limits = LogLimits(), Writer write = nullptr);
    ~BoundedLog() override;

    void onLog(int level, const std::string& channel, const std::string& text) override;
    /// Writes what waits (notices of held-back lines included) and stops the
    /// writer; later lines are dropped.
    void stop();

private:
    void run();
    void queue(std::string line); // under mutex_

    Writer write_;
    std::mutex mutex_;
    std::condition_variable wake_;
    LogLimiter limiter_;
    std::deque<std::string> lines_;
    std::size_t queuedBytes_ = 0;
    std::size_t lost_ = 0;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread writer_;
};

} // namespace collab_server
