/*
 * Keeps the process-wide logger: one function-static instance with a mutex-guarded listener list
 * and threshold, where log copies the list under the lock and calls listeners after releasing it.
 * source_scope keeps an address per thread, saving and restoring the outer one so scopes nest.
 */
#include "platform/corelane/logger.h"

#include <algorithm>
#include <utility>

namespace yake {
namespace logging {

std::string levelName(int level)
{
    static const char* const names[] = {"fatal", "critical", "error", "warning",
                                        "notice", "info", "debug", "trace"};
    // Levels 1..8 index the table from 0, so 6 gives "info"; 0 or 9 give "level 0" or "level 9".
    if (level >= level_fatal && level <= level_trace)
        return names[level - level_fatal];
    return "level " + std::to_string(level);
}

logger& logger::instance()
{
    static logger theLogger;
    return theLogger;
}

void logger::log(int level, const std::string& channel, const std::string& text)
{
    std::vector<std::shared_ptr<log_listener>> listeners;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Higher numbers are less severe: with threshold 4, a notice (5) is dropped and an error
        // (3) passes.
        if (level > mThreshold)
            return;
        listeners = mListeners;
    }
    // Called outside the lock, so a listener may log or remove itself.
    for (const auto& l : listeners)
        l->onLog(level, channel, text);
}

void logger::addListener(const std::shared_ptr<log_listener>& listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    // Listeners are compared by pointer, so each listener object is kept once.
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void logger::removeListener(const std::shared_ptr<log_listener>& listener)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void logger::setThreshold(int level)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mThreshold = level;
}

int logger::threshold() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mThreshold;
}

namespace {
thread_local std::string tCurrentSource;
}

// The outer address is moved aside and given back by the destructor, so nested scopes restore in
// order.
source_scope::source_scope(std::string address) : mPrevious(std::move(tCurrentSource))
{
    tCurrentSource = std::move(address);
}

source_scope::~source_scope()
{
    tCurrentSource = std::move(mPrevious);
}

const std::string& source_scope::current()
{
    return tCurrentSource;
}

} // namespace logging
} // namespace yake
