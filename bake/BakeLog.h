#pragma once

#include <string>

namespace bake {

/// Queues a line for the engine log; the baker writes the queue in order on
/// its caller's thread (any thread may queue).
void bakeLog(const std::string& text);

} // namespace bake
