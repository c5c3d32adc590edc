#pragma once

#include "import/NamePair.h"

#include <string>
#include <utility>
#include <vector>

namespace Reda {

// What became of one file copy.
enum class CopyOutcome {
    Copied,        // the target holds a copy of the source
    SameFile,      // source and target are one file: nothing to do
    SourceMissing, // no source file: nothing copied
    AlreadyCopied, // this target was already copied earlier in the same run
    Failed         // the source exists but could not be copied (see error)
};

struct CopyResult {
    std::string source;
    std::string target;
    CopyOutcome outcome = CopyOutcome::Failed;
    std::string error;
};

// Copies files so that nothing is lost on the way: each copy is made beside
// its target under a temporary name and only renamed over the target on
// `commit`; what is not committed is removed when the copier goes away.
class FileCopier {
public:
    FileCopier() = default;
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;
    ~FileCopier();

    // `path` followed by '/', unless it is empty or already ends in '/' or '\'.
    static std::string correctPath(const std::string& path);

    // True when both names lead to one file (or are the same name).
    static bool sameFile(const std::string& a, const std::string& b);

    // Prepares a copy of `source` to `target`. With `replace` unset an
    // existing target makes the copy fail; with `createFolder` set the
    // target's folder is created when missing.
    CopyResult stage(const std::string& source, const std::string& target, bool replace, bool createFolder);

    // A temporary file name beside `target` for content written by the caller,
    // which is renamed over `target` on commit. "" (with `error`) when the
    // target's folder cannot be created.
    std::string stageWritten(const std::string& target, std::string& error);

    // Puts every prepared file in place, in the order prepared. False when a
    // rename fails; the files not yet in place are then dropped.
    bool commit(std::string& error);

    // One copy put in place at once (an existing target is replaced).
    static CopyResult copyNow(const std::string& source, const std::string& target);

    // Copies every pair's path + name to its new path + new name at once.
    static std::vector<CopyResult> copyPairs(const std::vector<NamePair>& pairs);

private:
    void dropStaged();

    std::vector<std::pair<std::string, std::string>> mStaged; // temporary, target
};

// A readable word for a copy outcome ("copied", "same file", ...).
const char* toString(CopyOutcome outcome);

} // namespace Reda
