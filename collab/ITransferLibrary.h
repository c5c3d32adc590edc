#pragma once

#include <string>
#include <utility>
#include <vector>

namespace collab {

/// What the file-transfer service needs of the local library: resources, their
/// file lists and kinds, and the package folder. The program's is over
/// ResourceMag; tests give their own.
class ITransferLibrary {
public:
    using FileList = std::vector<std::pair<std::string, int>>; // name, folder id

    virtual ~ITransferLibrary() = default;

    virtual bool hasResource(const std::string& name) = 0;
    /// 1 house plan, 2 scene, 3 model, 4 picture; 0 without a description.
    virtual int kindOf(const std::string& name) = 0;
    virtual std::string caption(const std::string& name) = 0;
    /// Entry 0 the resource, entry 1 its description, then its other files and
    /// the resources it needs.
    virtual FileList fileList(const std::string& name) = 0;
    /// The resource's place in the folder tree (category, sub-folder or -1).
    virtual bool findResourceFolder(const std::string& name, int& category, int& subFolder) = 0;
    /// Files a resource the tree holds again under its object type's folder and
    /// tells the library's listener.
    virtual void refile(const std::string& name) = 0;

    /// The folder id of "compressResource" and its folder text (ending with a separator).
    virtual int packageFolderId() = 0;
    virtual std::string packageFolder() = 0;
    /// Writes the package of `name` to `path`; false (nothing left) on failure.
    /// With `sceneEntries` the resources it uses are only referred to (they
    /// travel in packages of their own), else the export package carries them.
    virtual bool writePackage(const std::string& name, const std::string& path, bool sceneEntries) = 0;
    /// Reads the package at `path` into the library and registers what it held.
    virtual bool readPackage(const std::string& path) = 0;
};

} // namespace collab
