/*
 * Sends each collision-layer text to the program's logger as one warning line under "collision".
 */
#include "scene3d/physics/CollisionLog.h"

#include "platform/corelane/logger.h"

namespace yake {
namespace bulletphyics {

void logCollision(const std::string& text)
{
    logging::logger::instance().log(logging::level_warning, "collision", text);
}

} // namespace bulletphyics
} // namespace yake
