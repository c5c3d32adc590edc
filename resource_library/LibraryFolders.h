#pragma once
#include "resource_library/ResourceFileEntry.h"

#include <string>

// The library's view of the folder table: folders by type name and by id,
// type ids by name, and which folders a package may write into.
// Folder texts end with '/' and are relative to the working folder.
class LibraryFolders {
public:
    static std::string folder(const std::string& typeName);
    static std::string folder(int id);
    static int resourceType(const std::string& typeName);

    // True for the id of a folder of resource content (mesh, pic, smallpic,
    // 2dfile, resourcexml, renderdesc, script, res, texture, scene) that the
    // table knows and that is neither the working folder's root nor a folder
    // outside it.
    static bool isContentFolder(int id);
    // True when folder + name is one of the library's own files
    // (resourceMag.txt, relation.txt).
    static bool isLibraryFile(int id, const std::string& name);
};

// Whether a package may carry a file of this name into the folder of this id:
// a plain file name, a content folder, not one of the library's own files.
bool isPackageTarget(const ResourceFileEntry& entry, std::string& error);
