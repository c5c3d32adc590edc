#pragma once

#include <functional>
#include <utility>

// Hooks of the application and the main frame take several installers in
// turn: each runs `then` after whatever the hook already did.
template <class... Args, class Then>
void chainHook(std::function<void(Args...)>& hook, Then then)
{
    hook = [before = std::move(hook), then = std::move(then)](Args... args) {
        if (before)
            before(args...);
        then(args...);
    };
}
