/*
 * Answers the transfer service's questions about the library through the resource manager, its
 * registry and the package functions. Every call goes through mag(), which takes the manager given
 * at construction or, failing that, asks ResourceMag::Instance() on that call.
 */
#include "collab/ResourceMagTransferLibrary.h"

#include <boost/filesystem.hpp>

#include "collab/INetClientHost.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ResourcePackage.h"

namespace collab {

ResourceMag& ResourceMagTransferLibrary::mag()
{
    return given_ ? *given_ : *ResourceMag::Instance();
}

bool ResourceMagTransferLibrary::hasResource(const std::string& name)
{
    return mag().registry().hasResource(name);
}

int ResourceMagTransferLibrary::kindOf(const std::string& name)
{
    // A name that is not registered, or that is registered without a property, has kind 0.
    if (!mag().registry().hasResource(name))
        return 0;
    auto property = mag().registry().getResourceProperty(name);
    return property ? property->getKind() : 0;
}

std::string ResourceMagTransferLibrary::caption(const std::string& name)
{
    return mag().resourceCaption(name);
}

ITransferLibrary::FileList ResourceMagTransferLibrary::fileList(const std::string& name)
{
    FileList out;
    // Each manager entry becomes a (name, folder id) pair, in the manager's order.
    for (const auto& e : mag().getResourceFileList(name))
        out.emplace_back(e.name, e.folderId);
    return out;
}

bool ResourceMagTransferLibrary::findResourceFolder(const std::string& name, int& category, int& subFolder)
{
    return mag().findResourceFolder(name, category, subFolder);
}

void ResourceMagTransferLibrary::refile(const std::string& name)
{
    mag().addResource(name);
}

int ResourceMagTransferLibrary::packageFolderId()
{
    return LibraryFolders::resourceType("compressResource");
}

std::string ResourceMagTransferLibrary::packageFolder()
{
    boost::system::error_code ec;
    auto path = boost::filesystem::absolute(LibraryFolders::folder("compressResource"));
    // The error_code overload keeps a failed creation from throwing, and the path is returned
    // either way.
    boost::filesystem::create_directories(path, ec);
    std::string text = path.string();
    // A trailing '/' is added so a file name can be appended; an empty path becomes "/".
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

bool ResourceMagTransferLibrary::writePackage(const std::string& name, const std::string& path, bool sceneEntries)
{
    // A scene's entries come from collectSceneFiles; otherwise the one resource's files are
    // collected. Both calls share visitedResourceSet().
    const ResourceFileList entries = sceneEntries ? collectSceneFiles(mag(), visitedResourceSet(), name)
                                                  : collectResourceFiles(mag(), visitedResourceSet(), {name});
    if (!writeResourcePackage(entries, PictureExtensionSet::getInstance(), path, nullptr)) {
        logInfo("IFileTransferService", "package of '" + name + "' not written: " + lastPackageError());
        return false;
    }
    return true;
}

bool ResourceMagTransferLibrary::readPackage(const std::string& path)
{
    ResourceFileList entries;
    // Any failure to read the package returns false with the package error logged, and nothing is
    // registered.
    if (!readResourcePackage(mag(), path, nullptr, PictureExtensionSet::getInstance(), entries)) {
        logInfo("IFileTransferService", "package '" + path + "' not read: " + lastPackageError());
        return false;
    }
    // Read whole: what could not be registered is logged, the package counts as received.
    if (!registerPackageResources(mag(), entries))
        logInfo("IFileTransferService", "package '" + path + "': not every resource could be registered");
    return true;
}

} // namespace collab
