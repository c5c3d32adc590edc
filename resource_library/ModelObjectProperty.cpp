/*
 * Builds the description object of a resource and answers questions from the keys and files its
 * kind supplies. create loads the file into a fresh collection and picks the kind by the type text
 * the load returns; accessors read keys through keys(), and getFiles turns listFiles' type names
 * into folder ids.
 */
#include "resource_library/ModelObjectProperty.h"

#include "resource_library/H2DHouseResourceProperty.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/MeshResourceProperty.h"
#include "resource_library/PicResourceProperty.h"
#include "resource_library/SceneResourceProperty.h"

#include <cstdlib>
#include <set>

ModelObjectProperty::ModelObjectProperty(std::shared_ptr<ResourceDescription> description, std::string typeName)
    : description_(std::move(description)), typeName_(std::move(typeName))
{
}

ModelObjectProperty::~ModelObjectProperty() = default;

std::shared_ptr<ModelObjectProperty> ModelObjectProperty::create(const std::string& descFile,
                                                                 const DescFileLookup& lookup)
{
    auto d = newResourceCollection();
    const std::string type = loadResourceCollection(*d, descFile, lookup);
    if (type == "PicDesc")
        return std::make_shared<PicResourceProperty>(d, type);
    if (type == "2DFileDesc")
        return std::make_shared<H2DHouseResourceProperty>(d, type);
    if (type == "MeshDesc")
        return std::make_shared<MeshResourceProperty>(d, type);
    if (type == "SceneDesc")
        return std::make_shared<SceneResourceProperty>(d, type);
    return nullptr;
}

std::string ModelObjectProperty::key(const std::string& name, bool* present) const
{
    const Tessel::PropertyMap* k = keys();
    // Without keys the iterator stays default-built and is never compared or dereferenced, because
    // found is false first.
    auto it = k ? k->find(name) : Tessel::PropertyMap::const_iterator();
    const bool found = k && it != k->end();
    if (present)
        *present = found;
    return found ? it->second : std::string();
}

int ModelObjectProperty::getObjectType() const
{
    // atoi reads a leading number, so "12abc" gives 12 and "abc" gives 0.
    return std::atoi(key("objectType").c_str());
}

std::string ModelObjectProperty::getCaption() const
{
    return key("caption");
}

std::string ModelObjectProperty::getSmallPicPath() const
{
    bool present = false;
    const std::string pic = key("pic", &present);
    return present ? LibraryFolders::folder("smallpic") + pic : std::string();
}

void ModelObjectProperty::getFiles(std::vector<std::string>& names, std::vector<int>& folderIds) const
{
    names.clear();
    folderIds.clear();
    std::vector<std::pair<std::string, std::string>> files;
    listFiles(files);
    std::set<std::string> seen;
    for (const auto& f : files) {
        // The first occurrence wins and empty names are dropped: files {a, b, a, ""} give names
        // {a, b}; folderIds stays parallel to names.
        if (f.first.empty() || !seen.insert(f.first).second)
            continue;
        names.push_back(f.first);
        // The folder id is the table's type id of the listed type name.
        folderIds.push_back(LibraryFolders::resourceType(f.second));
    }
}
