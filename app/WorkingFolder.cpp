/*
 * Finds, fills and enters the per-user working folder. The folder comes from the environment or
 * the data home. seed copies missing files in from the media folder, and enter makes it the
 * current folder.
 */
#include "app/WorkingFolder.h"

#include "platform/win/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace WorkingFolder {

std::string defaultFolder()
{
    // An empty variable counts as unset.
    if (const char* w = std::getenv("NESTIVA_WORK_DIR"); w && *w)
        return w;
    return win::userFolder("XDG_DATA_HOME", "/.local/share") + "/nestiva/work";
}

bool seed(const std::string& folder, const std::string& media)
{
    std::error_code ec;
    // Its error is ignored; is_directory below decides, so an existing folder still passes.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder))
        return false;
    // No media folder to copy from is not a failure.
    if (media.empty() || !fs::is_directory(media))
        return true;
    bool ok = true;
    for (auto it = fs::recursive_directory_iterator(media, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The path relative to media is rebuilt under folder, so "media/res/a.bmp" lands in
        // "folder/res/a.bmp".
        const fs::path target = fs::path(folder) / fs::relative(it->path(), media);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
            // Cleared so that a failed subfolder does not end the walk through the shared error
            // code.
            ec.clear();
        } else if (!fs::exists(target)) {
            std::error_code copyError;
            fs::copy_file(it->path(), target, copyError);
            // A failed copy marks the result but the walk goes on, so every file is tried.
            ok = ok && !copyError;
        }
    }
    return ok && !ec;
}

bool enter(const std::string& folder)
{
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

} // namespace WorkingFolder
