/*
 * Answers folder questions through the folderMag table and decides which folders a package may
 * fill. A content folder is a positive id that one of ten content type names maps to, whose folder
 * text is relative and free of "." or ".." parts, and that none of the library's own folder types
 * shares.
 */
#include "resource_library/LibraryFolders.h"

#include "folders/folderMag.h"
#include "resource_library/PackageIndex.h"

namespace {

const char* const kContentTypes[] = {"mesh", "pic",        "smallpic", "2dfile", "resourcexml",
                                     "renderdesc", "script", "res", "texture", "scene"};

// A folder text that stays inside the working folder and is not its root.
bool isInsideWorkingFolder(const std::string& f)
{
    // Empty, root and absolute texts fail before the parts are checked.
    if (f.empty() || f == "/" || f == "./" || f == "." || f[0] == '/')
        return false;
    // No "..", "." or empty part.
    std::size_t start = 0;
    while (start < f.size()) {
        // A trailing '/' ends the loop without an empty part: "mesh/" yields only "mesh", while
        // "a//b/" fails on its empty part and "res/../x/" on "..".
        std::size_t end = f.find('/', start);
        if (end == std::string::npos)
            end = f.size();
        const std::string part = f.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string LibraryFolders::folder(const std::string& typeName)
{
    return folderMag::Instance().getFolder(typeName);
}

std::string LibraryFolders::folder(int id)
{
    return folderMag::Instance().getFolder(id);
}

int LibraryFolders::resourceType(const std::string& typeName)
{
    return folderMag::Instance().getResourceType(typeName);
}

bool LibraryFolders::isContentFolder(int id)
{
    if (id <= 0)
        return false;
    bool named = false;
    for (const char* t : kContentTypes)
        named = named || resourceType(t) == id;
    if (!named)
        return false;
    const std::string f = folder(id);
    if (!isInsideWorkingFolder(f))
        return false;
    // An id shared with one of the library's own folders is refused even when a content type maps
    // to it.
    for (const char* own : {"resourceMag", "folderRelation", "url", "compressResource"})
        if (resourceType(own) == id)
            return false;
    return true;
}

bool LibraryFolders::isLibraryFile(int id, const std::string& name)
{
    const std::string path = folder(id) + name;
    return path == folder("resourceMag") + "resourceMag.txt" || path == folder("folderRelation") + "relation.txt";
}

// Checks run in order and the first failure sets error; on success error is left as it was.
bool isPackageTarget(const ResourceFileEntry& entry, std::string& error)
{
    if (!PackageIndex::isPlainFileName(entry.name)) {
        error = "\"" + entry.name + "\" is not a plain file name";
        return false;
    }
    if (!LibraryFolders::isContentFolder(entry.folderId)) {
        error = "\"" + entry.name + "\": folder id " + std::to_string(entry.folderId) + " is not a resource folder";
        return false;
    }
    if (LibraryFolders::isLibraryFile(entry.folderId, entry.name)) {
        error = "\"" + entry.name + "\" would replace a library file";
        return false;
    }
    return true;
}
