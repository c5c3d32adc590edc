#include "platform/corelane/stderr_listener.h"

#include <cstdio>

namespace yake {
namespace logging {

std::string stderr_listener::format(int level, const std::string& channel, const std::string& text)
{
    return "[" + channel + "] " + levelName(level) + ": " + text;
}

void stderr_listener::onLog(int level, const std::string& channel, const std::string& text)
{
    // One fwrite per line keeps lines of different threads whole.
    const std::string line = format(level, channel, text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace logging
} // namespace yake
