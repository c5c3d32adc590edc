/*
 * Sends graphics messages to the framework's logger singleton at error or information level,
 * always under the "Graphics" channel.
 */
#include "platform/corelane/graphics_ogre/GraphicsLog.h"

#include "platform/corelane/logger.h"

namespace yake {
namespace graphics {
namespace ogre {

void logError(const std::string& text)
{
    logging::logger::instance().log(logging::level_error, "Graphics", text);
}

void logInfo(const std::string& text)
{
    logging::logger::instance().log(logging::level_information, "Graphics", text);
}

} // namespace ogre
} // namespace graphics
} // namespace yake
