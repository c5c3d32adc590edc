#pragma once

#include <string>

// The per-user working folder: every relative file name of the program is
// taken from it. It is seeded from the shipped media folder on first use.
namespace WorkingFolder {

// $NESTIVA_WORK_DIR, else $XDG_DATA_HOME/nestiva/work, else
// ~/.local/share/nestiva/work.
std::string defaultFolder();

// Copies every file of `media` that `folder` lacks into it (existing files
// are the user's and stay). False when the folder cannot be made or a file
// cannot be copied.
bool seed(const std::string& folder, const std::string& media);

// Makes the folder the process's current folder; false when it cannot.
bool enter(const std::string& folder);

} // namespace WorkingFolder
