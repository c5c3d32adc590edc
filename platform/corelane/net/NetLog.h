#pragma once

#include <string>

namespace yake {
namespace net {

/// One line of the network layer's own log (dropped events, refused files).
void netLog(const std::string& text);

} // namespace net
} // namespace yake
