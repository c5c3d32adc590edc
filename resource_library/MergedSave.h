#pragma once
#include <chrono>
#include <functional>
#include <string>

// Replaces a library file that another program (the program and
// library_add on one working folder) may replace at the same time. The save
// takes an exclusive lock (flock) on the folder that holds the file (the
// file itself is replaced by every save, its folder stays, and no lock file
// is left among the library's files), reads the file again, lets the caller
// put its own changes on top of what it finds, and renames the result into
// place through a temporary file. The lock is held for a moment only; a save
// that cannot take it within the lock wait (a holder stopped in its tracks)
// fails and writes nothing.
namespace MergedSave {

// Gives the text to write. `current` is the file as it is now, or null when
// it is missing or cannot be read whole.
using Merge = std::function<std::string(const std::string* current)>;

// False, with `error` set and logged, when the lock was not taken in time or
// the file could not be written; the file is then as it was.
bool save(const std::string& path, const Merge& merge, std::string& error);

// How long a save waits for the lock (10 s unless a test shortens it).
void setLockWait(std::chrono::milliseconds wait);
std::chrono::milliseconds lockWait();

}  // namespace MergedSave
