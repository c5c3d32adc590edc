#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace yake {
namespace net {

/// Progress of one file sent or received on the file connection.
struct FileSRCallbackPara {
    std::string fileName;
    float fraction = 0.0f; // 0..1
    std::uint32_t peer = 0xFFFFFFFFu; // the peer it travels to or from (the server's event peer)
};

using FileProgressCallback = std::function<void(const FileSRCallbackPara&)>;

/// Decides before a byte is written whether an incoming file is taken: the
/// sending peer, the file name, the folder id and the announced size.
using FileAcceptHook = std::function<bool(std::uint32_t peer, const std::string& name, int folderId,
                                          std::uint64_t size)>;

/// The folder an accepted incoming file is received into, for its peer and folder
/// id ("" refuses the file); the receiver moves it on from there.
using FileFolderHook = std::function<std::string(std::uint32_t peer, int folderId)>;

/// An accepted incoming file that ended without arriving, by peer and name.
using FileDroppedHook = std::function<void(std::uint32_t peer, const std::string& name)>;

} // namespace net
} // namespace yake
