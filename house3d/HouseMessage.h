#pragma once

#include <string>

namespace HOUSE3D {

/// Shows one of the house's "error,…" messages through the program's one
/// message box function (win::messageBox): a box in the program, standard
/// error without one, recorded by tests.
void showHouseMessage(const std::string& text);

} // namespace HOUSE3D
