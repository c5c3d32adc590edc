#pragma once

#include <functional>
#include <string>

namespace Reda {

// Runs work that may abort, crash or never end (a foreign library on hostile
// input) in a child process, within a time and memory limit.
class BoundedRun {
public:
    // Runs `work` in a child process. True when it returned true within
    // `seconds`; false with `why` (its own reason, or that it crashed or
    // took too long) otherwise. The child's output goes nowhere.
    static bool inChild(const std::function<bool(std::string& why)>& work, int seconds, std::string& why);
};

} // namespace Reda
