#pragma once

#include "input/IInputMsg.h"
#include "input/InputFilter.h"

#include <deque>
#include <functional>

// A scene's input routing: filtered handlers in order, and a catch-all that
// runs once after any of them matched. UI thread only.
class InputDispatcher
{
public:
    // Handlers get the dispatcher's own copy of the message.
    using Handler = std::function<void(IInputMsg&)>;

    bool addHandler(const InputFilter& filter, Handler handler);
    // Replaces the catch-all and enables it.
    bool setCatchAll(Handler handler);

    // Calls, in order, every handler whose filter matches; then the
    // catch-all when at least one did. Returns how many matched.
    int dispatch(IInputMsg message);

private:
    struct Entry
    {
        InputFilter filter;
        Handler handler;
    };
    // A deque keeps entries in place when a handler adds another.
    std::deque<Entry> entries_;
    Handler catchAll_;
    bool catchAllEnabled_ = false;
};
