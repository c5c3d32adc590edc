/*
 * Limits, per remote address, which log lines are written, and writes the lines on a thread of its
 * own. LogLimiter keeps, for each address, a byte count for the current minute and a line count
 * per kind for the current interval. pass decides on one line, while flush and settle turn ended
 * intervals into "N more like this" notices. Addresses are kept in order of when they were last
 * heard from, so at the address limit the oldest is forgotten, with its notices given out.
 * BoundedLog formats each line, runs it through the limiter when a source scope names an address,
 * and queues it under a mutex; its writer thread takes the whole queue and writes it without
 * holding the lock.
 */
#include "tools/collab_server/LogLimiter.h"

#include <cstdio>

#include "platform/corelane/logger.h"
#include "platform/corelane/stderr_listener.h"

namespace collab_server {

namespace {
// Shared counter for kinds beyond kindsPerAddress, so varying text cannot grow an address's map.
const char* const kOtherKinds = "other lines";
}

bool LogLimiter::pass(const std::string& address, const std::string& kind, std::size_t bytes, Clock::time_point now,
                      std::vector<std::string>& notices)
{
    auto it = addresses_.find(address);
    if (it == addresses_.end()) {
        // Every kind of the oldest address is settled whether or not its interval is over, so its
        // held counts still reach the log. For example, with 1024 addresses remembered and a limit
        // of 1024, a new address makes the least recently heard one be forgotten.
        while (addresses_.size() >= limits_.addresses && !order_.empty()) {
            auto oldest = addresses_.find(order_.begin()->second);
            settle(oldest->first, oldest->second, now, true, notices);
            holding_.erase(oldest->first);
            addresses_.erase(oldest);
            order_.erase(order_.begin());
        }
        // A new address starts its byte minute now.
        it = addresses_.emplace(address, Address()).first;
        it->second.minute = now;
    } else {
        // The old recency key is removed before the new one is set, so order_ keeps one entry per
        // address.
        order_.erase(it->second.seen);
    }
    Address& a = it->second;
    a.seen = ++next_;
    order_[a.seen] = address;

    // The byte budget is a fixed window that restarts once a minute has passed since it began, not
    // a sliding one.
    if (now - a.minute >= std::chrono::minutes(1)) {
        a.minute = now;
        a.bytes = 0;
    }
    // A known kind keeps its own counter. A new kind gets one only while the address has fewer
    // than kindsPerAddress; otherwise it shares the other-lines counter.
    const std::string& key =
        a.kinds.count(kind) || a.kinds.size() < limits_.kindsPerAddress ? kind : std::string(kOtherKinds);
    auto k = a.kinds.find(key);
    if (k == a.kinds.end()) {
        k = a.kinds.emplace(key, Kind()).first;
        k->second.start = now;
    } else if (now - k->second.start >= limits_.interval) {
        if (k->second.held > 0)
            notices.push_back(notice(k->second.held, address, key));
        k->second = Kind();
        k->second.start = now;
    }
    // Both the kind's line count and the minute's byte budget must allow the line; a held line
    // adds no bytes. For example, with linesPerKind 20, the 21st "event # dropped" within 10 s is
    // held and counted.
    if (k->second.lines < limits_.linesPerKind && a.bytes + bytes <= limits_.bytesPerMinute) {
        ++k->second.lines;
        a.bytes += bytes;
        return true;
    }
    ++k->second.held;
    // Marks the address so that flush visits it even if it goes quiet.
    holding_.insert(address);
    return false;
}

void LogLimiter::flush(Clock::time_point now, std::vector<std::string>& notices)
{
    for (auto ip = holding_.begin(); ip != holding_.end();) {
        auto a = addresses_.find(*ip);
        bool still = false;
        if (a != addresses_.end()) {
            settle(a->first, a->second, now, false, notices);
            for (const auto& k : a->second.kinds)
                still = still || k.second.held > 0;
        }
        // An address leaves holding_ once none of its kinds holds lines, or once it has already
        // been forgotten.
        ip = still ? std::next(ip) : holding_.erase(ip);
    }
}

void LogLimiter::settle(const std::string& ip, Address& a, Clock::time_point now, bool all,
                        std::vector<std::string>& notices)
{
    for (auto k = a.kinds.begin(); k != a.kinds.end();) {
        // With all set, every kind is ended, as happens on eviction.
        if (!all && now - k->second.start < limits_.interval) {
            ++k;
            continue;
        }
        if (k->second.held > 0)
            notices.push_back(notice(k->second.held, ip, k->first));
        // A kind whose interval is over starts afresh with its next line.
        k = a.kinds.erase(k);
    }
}

std::string LogLimiter::notice(std::size_t held, const std::string& ip, const std::string& kind)
{
    return std::to_string(held) + " more like this from " + ip + " suppressed (" + kind + ")";
}

std::string LogLimiter::kindOf(const std::string& channel, const std::string& text)
{
    // The kind's length is capped, so long texts still give a short key.
    const std::size_t kMaxKind = 96;
    std::string out = channel + ": ";
    bool quoted = false, number = false;
    for (char c : text) {
        if (out.size() >= kMaxKind)
            break;
        // Quote marks are kept, but whatever lies between them is skipped. For example, channel
        // "net" and text "event 200 from 'abc' dropped" give "net: event # from '' dropped".
        if (c == '\'') {
            quoted = !quoted;
            out += c;
            number = false;
            continue;
        }
        if (quoted)
            continue;
        if (c >= '0' && c <= '9') {
            // A run of digits becomes a single '#'.
            if (!number)
                out += '#';
            number = true;
            continue;
        }
        number = false;
        out += c;
    }
    return out;
}

BoundedLog::BoundedLog(LogLimits limits, Writer write) : write_(std::move(write)), limiter_(limits)
{
    // With no writer given, lines go to stderr.
    if (!write_)
        write_ = [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); };
    // The thread starts last, once write_ is set, because run may use it at once.
    writer_ = std::thread([this] { run(); });
}

BoundedLog::~BoundedLog()
{
    stop();
}

void BoundedLog::onLog(int level, const std::string& channel, const std::string& text)
{
    const std::string& source = yake::logging::source_scope::current();
    std::string line = yake::logging::stderr_listener::format(level, channel, text) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    // Lines that come after stop() are dropped.
    if (stopping_)
        return;
    // Only lines logged under a source scope are limited; notices from the limiter are queued
    // ahead of the line.
    if (!source.empty()) {
        std::vector<std::string> notices;
        const bool whole =
            limiter_.pass(source, LogLimiter::kindOf(channel, text), line.size(), LogLimiter::Clock::now(), notices);
        for (const auto& n : notices)
            queue(yake::logging::stderr_listener::format(yake::logging::level_information, "log", n) + "\n");
        if (!whole)
            return;
    }
    queue(std::move(line));
    wake_.notify_one();
}

void BoundedLog::queue(std::string line)
{
    // A line that would take the queue past kMaxQueuedBytes is only counted; the count is queued
    // as a note ahead of the next line that fits.
    if (queuedBytes_ + line.size() > kMaxQueuedBytes) {
        ++lost_;
        return;
    }
    if (lost_ > 0) {
        std::string note = yake::logging::stderr_listener::format(
                               yake::logging::level_information, "log",
                               std::to_string(lost_) + " lines not written: the log could not keep up") +
                           "\n";
        lost_ = 0;
        queuedBytes_ += note.size();
        lines_.push_back(std::move(note));
    }
    queuedBytes_ += line.size();
    lines_.push_back(std::move(line));
}

void BoundedLog::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The writer wakes on a new line, on stop, or after 200 ms, so that flush also gives
        // notices for addresses that went quiet.
        wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_ || !lines_.empty(); });
        std::vector<std::string> notices;
        // At the end every line still held back is told of.
        limiter_.flush(stopping_ ? LogLimiter::Clock::time_point::max() : LogLimiter::Clock::now(), notices);
        for (const auto& n : notices)
            queue(yake::logging::stderr_listener::format(yake::logging::level_information, "log", n) + "\n");
        std::deque<std::string> batch;
        // The queue is taken whole and reset, so the writing below holds no lock and onLog is not
        // kept waiting.
        batch.swap(lines_);
        queuedBytes_ = 0;
        const bool last = stopping_;
        lock.unlock();
        for (const auto& line : batch)
            write_(line);
        if (last) {
            std::fflush(stderr);
            return;
        }
        lock.lock();
    }
}

void BoundedLog::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_)
            return;
        // stopped_ makes a second call, such as the destructor's after an explicit stop(), return
        // at once.
        stopped_ = stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

} // namespace collab_server
