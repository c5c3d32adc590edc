#pragma once

#include <string>

namespace yake {
namespace graphics {
namespace ogre {

// A line on the framework's log, channel "Graphics".
void logError(const std::string& text);
void logInfo(const std::string& text);

} // namespace ogre
} // namespace graphics
} // namespace yake
