#pragma once

#include <map>
#include <string>

namespace collab {

/// The folders files may be received into: the resource-content folders of the
/// folder table (mesh, pic, smallpic, 2dfile, resourcexml, renderdesc, script,
/// res, texture, scene, compressResource) and nothing else, never the working
/// folder itself, where the library's own files live.
class TransferFolders {
public:
    struct Folder {
        int id = -1;
        std::string path;
    };

    /// True for the type names above.
    static bool isResourceContent(const std::string& typeName);
    /// Folder id → path for the file service, from the folder table's entries by
    /// type name; other types and folders that resolve to `workingFolder` are left out.
    static std::map<int, std::string> fromFolderTable(const std::map<std::string, Folder>& byTypeName,
                                                      const std::string& workingFolder);
};

} // namespace collab
