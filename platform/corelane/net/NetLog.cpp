#include "platform/corelane/net/NetLog.h"

#include <iostream>
#include <mutex>

namespace yake {
namespace net {

void netLog(const std::string& text)
{
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::cerr << "[net] " << text << '\n';
}

} // namespace net
} // namespace yake
