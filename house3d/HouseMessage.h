#pragma once

#include <functional>
#include <string>

namespace HOUSE3D {

/// Shows one of the house's "error,…" messages. The program routes these to
/// its message box; the default handler writes them to stderr, tests record
/// them.
void showHouseMessage(const std::string& text);

/// Replaces the handler; an empty function restores the default.
void setHouseMessageHandler(std::function<void(const std::string&)> handler);

} // namespace HOUSE3D
