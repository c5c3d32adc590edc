#pragma once

#include "platform/corelane/log_listener.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace yake {
namespace logging {

// The process-wide logger: lines of a level under a channel name go to every
// added listener. Safe to call from any thread.
class logger
{
public:
    static logger& instance();

    // Passes the line on unless level is above the threshold.
    void log(int level, const std::string& channel, const std::string& text);

    // Adding the same listener twice keeps one entry; removing an unknown one does nothing.
    void addListener(const std::shared_ptr<log_listener>& listener);
    void removeListener(const std::shared_ptr<log_listener>& listener);

    // Lines with a level greater than this are dropped (default level_trace: all pass).
    void setThreshold(int level);
    int threshold() const;

    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

private:
    logger() = default;

    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<log_listener>> mListeners;
    int mThreshold = level_trace;
};

// Names the remote address that the lines logged on this thread are caused
// by, while it lives (the innermost one counts), so that a listener can bound
// what one address makes the program write. "" names none.
class source_scope
{
public:
    explicit source_scope(std::string address);
    ~source_scope();
    source_scope(const source_scope&) = delete;
    source_scope& operator=(const source_scope&) = delete;

    // The address named on this thread ("" when none).
    static const std::string& current();

private:
    std::string mPrevious;
};

} // namespace logging
} // namespace yake
