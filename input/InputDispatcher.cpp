/*
 * Runs filtered handlers in the order they were added, each on the same local copy of the message,
 * so later handlers and the catch-all see earlier handlers' changes.
 */
#include "input/InputDispatcher.h"

bool InputDispatcher::addHandler(const InputFilter& filter, Handler handler)
{
    entries_.push_back(Entry{filter, std::move(handler)});
    return true;
}

bool InputDispatcher::setCatchAll(Handler handler)
{
    catchAll_ = std::move(handler);
    catchAllEnabled_ = true;
    return true;
}

int InputDispatcher::dispatch(IInputMsg message)
{
    int matched = 0;
    // The count is fixed before the loop, so handlers added during a dispatch are first called on
    // the next dispatch.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        if (!entry.filter.matches(message))
            continue;
        ++matched;
        if (entry.handler)
            entry.handler(message);
    }
    if (matched > 0 && catchAllEnabled_) {
        // A copy: the catch-all may replace itself.
        Handler catchAll = catchAll_;
        if (catchAll)
            catchAll(message);
    }
    return matched;
}
