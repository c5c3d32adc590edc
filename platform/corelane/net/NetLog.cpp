/*
 * Writes each line of the network layer's log to the shared logger, as a warning under "net".
 */
#include "platform/corelane/net/NetLog.h"

#include "platform/corelane/logger.h"

namespace yake {
namespace net {

void netLog(const std::string& text)
{
    logging::logger::instance().log(logging::level_warning, "net", text);
}

} // namespace net
} // namespace yake
