#pragma once

#include <string>

namespace yake {
namespace bulletphyics {

// One warning line of the collision layer in the program's log.
void logCollision(const std::string& text);

} // namespace bulletphyics
} // namespace yake
