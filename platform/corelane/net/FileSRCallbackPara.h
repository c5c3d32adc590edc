#pragma once

#include <functional>
#include <string>

namespace yake {
namespace net {

/// Progress of one file sent or received on the file connection.
struct FileSRCallbackPara {
    std::string fileName;
    float fraction = 0.0f; // 0..1
};

using FileProgressCallback = std::function<void(const FileSRCallbackPara&)>;

} // namespace net
} // namespace yake
