#pragma once

#include <string>

namespace win {

// Writes `data` to `path` through a temporary file in the same folder (named
// as TempFiles.h says) that is then renamed over the old file, so a failed or interrupted write never
// leaves a half-written file. Every file the program rewrites goes through
// here. False (with a reason) when anything fails; the
// old file is then untouched.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);

} // namespace win
