#pragma once

#include <string>
#include <vector>

namespace win {

// Which process wrote a file: the machine's boot, the pid namespace, the
// process id and the process's start time (clock ticks since boot). A pid
// alone is reused; with the start time and the boot it names one process, so
// "has the writer ended" is answered exactly, not guessed from a file's age.
// A writer in another pid namespace (another container) cannot be looked up
// and counts as running, unless the machine has restarted since.
struct WriterTag {
    std::string boot; // the first 8 hex digits of the kernel's boot id
    unsigned long long space = 0; // the pid namespace's inode, 0 when unknown
    long pid = 0;
    unsigned long long start = 0;

    /// This process.
    static WriterTag self();
    /// "BOOT.SPACE.PID.START"; parse takes that form back (false for anything else).
    std::string text() const;
    static bool parse(const std::string& text, WriterTag& tag);
    /// True when the process this names runs no more (another boot, no such
    /// process, or another process under the same pid).
    bool ended() const;
};

// Every temporary file the program writes beside its target is named
//   kTempPrefix + WriterTag + "." + the target's name + "." + six random characters
// in the target's folder, then renamed over the target. One look at a folder
// finds them, and the name says whether their writer still runs.
constexpr const char* kTempPrefix = ".nestiva-tmp.";

/// The mkstemp pattern (ending in "XXXXXX") of a temporary file beside `target`.
std::string tempPatternBeside(const std::string& target);

/// Removes the temporary files directly in `folder` whose writer has ended;
/// returns the paths removed. A folder that cannot be read gives none.
std::vector<std::string> removeStaleTempFiles(const std::string& folder);

/// The writer named by a file name that starts with `prefix` and then a
/// WriterTag and a '.'; false when the name is not of that form.
bool writerOfName(const std::string& fileName, const std::string& prefix, WriterTag& tag);

} // namespace win
