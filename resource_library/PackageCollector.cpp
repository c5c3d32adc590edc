/*
 * Gathers the file lists that a package carries, as groups: a marker entry with the resource's
 * name followed by its files. A listed file past a resource's first two that is itself a
 * registered resource is a used resource; collectResourceFiles puts its whole group before the
 * user's, collectSceneFiles leaves a reference entry in its place. One shared visited set, cleared
 * at the start of each collection, keeps every resource to one group.
 */
#include "resource_library/ResourcePackage.h"

#include "resource_library/PackageError.h"
#include "resource_library/ResourceMag.h"

std::string& packageErrorStore()
{
    // Each thread keeps its own last package error.
    thread_local std::string error;
    return error;
}

const std::string& lastPackageError()
{
    return packageErrorStore();
}

VisitedResourceSet& visitedResourceSet()
{
    static VisitedResourceSet visited;
    return visited;
}

void appendResourceGroup(ResourceMag& mag, const std::string& name, ResourceFileList& out)
{
    out.push_back({name, ResourceFileEntry::kGroupMarker});
    for (const auto& e : mag.getResourceFileList(name))
        out.push_back(e);
}

// Used resources are followed one level deep only.
void collectFilesOfResource(ResourceMag& mag, VisitedResourceSet& visited, const std::string& name,
                            ResourceFileList& out)
{
    const ResourceFileList files = mag.getResourceFileList(name);
    ResourceFileList own;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i < 2 || !mag.registry().getResourceProperty(files[i].name)) {
            own.push_back(files[i]);
            continue;
        }
        // Names given to collectResourceFiles share this set: with names {A, B} where A uses B,
        // B's group comes before A's and the later B is skipped.
        if (visited.insert(files[i].name).second)
            appendResourceGroup(mag, files[i].name, out);
    }
    out.push_back({name, ResourceFileEntry::kGroupMarker});
    out.insert(out.end(), own.begin(), own.end());
}

ResourceFileList collectResourceFiles(ResourceMag& mag, VisitedResourceSet& visited,
                                      const std::vector<std::string>& names)
{
    ResourceFileList out;
    visited.clear();
    for (const auto& name : names)
        if (visited.insert(name).second)
            collectFilesOfResource(mag, visited, name, out);
    return out;
}

ResourceFileList collectSceneFiles(ResourceMag& mag, VisitedResourceSet& visited, const std::string& name)
{
    visited.clear();
    ResourceFileList out{{name, ResourceFileEntry::kGroupMarker}};
    const ResourceFileList files = mag.getResourceFileList(name);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i < 2 || !mag.registry().getResourceProperty(files[i].name))
            out.push_back(files[i]);
        else if (visited.insert(files[i].name).second)
            out.push_back({files[i].name, ResourceFileEntry::kReference});
    }
    return out;
}
