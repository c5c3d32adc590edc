#pragma once

#include <string>

namespace yake {
namespace logging {

// Severities, most severe first; the network services log at level_information.
enum severity_level : int {
    level_fatal = 1,
    level_critical = 2,
    level_error = 3,
    level_warning = 4,
    level_notice = 5,
    level_information = 6,
    level_debug = 7,
    level_trace = 8
};

// Short lowercase name of a level ("info" for 6); "level N" outside 1..8.
std::string levelName(int level);

// Receives every line the logger passes on. Called on the thread that logged,
// possibly several threads at once: implementations guard their own state.
class log_listener
{
public:
    virtual ~log_listener() = default;
    virtual void onLog(int level, const std::string& channel, const std::string& text) = 0;
};

} // namespace logging
} // namespace yake
