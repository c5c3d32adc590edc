/*
 * Builds the folder id to path map of places received files may land. Only the resource-content
 * type names pass, and any folder resolving to the working folder is dropped. Paths are compared
 * after normalisation, so a different spelling of the working folder is still caught.
 */
#include "collab/TransferFolders.h"

#include <boost/filesystem/operations.hpp>

#include <set>

namespace collab {

namespace {

// Compares folders as the file system sees them ("a/./b/" equals "a/b").
std::string normalised(const std::string& path)
{
    boost::system::error_code ec;
    // Relative paths are made absolute against the current directory first, so "./x" and the
    // absolute form compare equal.
    auto p = boost::filesystem::weakly_canonical(boost::filesystem::absolute(path), ec);
    // On error the raw path's generic form is compared instead.
    std::string s = (ec ? boost::filesystem::path(path) : p).generic_string();
    // Trailing slashes are trimmed but a lone "/" stays, so "a/b/" matches "a/b".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

bool TransferFolders::isResourceContent(const std::string& typeName)
{
    static const std::set<std::string> names = {"mesh",       "pic",    "smallpic", "2dfile",  "resourcexml",
                                                "renderdesc", "script", "res",      "texture", "scene",
                                                "compressResource"};
    return names.count(typeName) > 0;
}

std::map<int, std::string> TransferFolders::fromFolderTable(const std::map<std::string, Folder>& byTypeName,
                                                            const std::string& workingFolder)
{
    std::map<int, std::string> out;
    std::string root = normalised(workingFolder);
    for (const auto& entry : byTypeName) {
        const Folder& f = entry.second;
        if (!isResourceContent(entry.first) || f.path.empty() || normalised(f.path) == root)
            continue;
        // Two types sharing an id collide here; the later type name in map order wins.
        out[f.id] = f.path;
    }
    return out;
}

} // namespace collab
