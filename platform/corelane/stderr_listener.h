#pragma once

#include "platform/corelane/log_listener.h"

namespace yake {
namespace logging {

// Writes each line to stderr as "[channel] level: text", one write per line.
class stderr_listener : public log_listener
{
public:
    void onLog(int level, const std::string& channel, const std::string& text) override;

    // The line as written, without the newline.
    static std::string format(int level, const std::string& channel, const std::string& text);
};

} // namespace logging
} // namespace yake
