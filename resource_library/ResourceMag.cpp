/*
 * Owns the library's folder tree and registry and routes resource queries and filing through them,
 * telling the change listener when a resource is added. getResourceFileList turns a resource's
 * description object into the ordered entries of its package group.
 */
#include "resource_library/ResourceMag.h"

#include "resource_library/INetSubject.h"
#include "resource_library/MachineNumber.h"
#include "resource_library/ModelObjectProperty.h"

ResourceMag* ResourceMag::Instance()
{
    // Made on the first call and not destroyed by this code.
    static ResourceMag* mag = new ResourceMag;
    return mag;
}

ResourceMag::ResourceMag()
{
    // An empty path makes each loader use its default place; the relation file is rewritten only
    // when its load returned true.
    registry_.load(std::string());
    if (relation_.load(std::string()))
        relation_.save();
}

ResourceMag::~ResourceMag() = default;

std::string ResourceMag::makeMachineUniqueName() const
{
    return makeUniqueName(machineNumber());
}

bool ResourceMag::addResource(const std::string& name)
{
    auto object = registry_.getResourceProperty(name);
    if (!object)
        return false;
    const bool filed = relation_.addResourceToFolder(name, object->getObjectType());
    // The listener is told even when filing failed.
    notifyChange();
    return filed;
}

std::string ResourceMag::resourceCaption(const std::string& name)
{
    auto object = registry_.getResourceProperty(name);
    return object ? object->getCaption() : std::string();
}

std::vector<RelationTreeNode*> ResourceMag::getSubFolders(const RelationTreeNode* node) const
{
    return FolderRelation::getChildFolders(node);
}

std::vector<RelationTreeNode*> ResourceMag::getFolderResources(const RelationTreeNode* node) const
{
    return FolderRelation::getChildResources(node);
}

std::vector<RelationTreeNode*> ResourceMag::getAllResourceNodes(const RelationTreeNode* node) const
{
    return FolderRelation::collectResourceNodes(node);
}

bool ResourceMag::addResourceToFolder(const std::string& name, int folderId)
{
    return relation_.addResourceToFolder(name, folderId);
}

bool ResourceMag::findResourceFolder(const std::string& name, int& category, int& subFolder) const
{
    return relation_.findResourceFolder(name, category, subFolder);
}

bool ResourceMag::deleteResourceNode(RelationTreeNode* node)
{
    return relation_.deleteResourceNode(node);
}

bool ResourceMag::isFiledAndKnown(const std::string& name) const
{
    // Both must hold: a name filed in the tree but unknown to the registry is not passed over.
    return relation_.findResource(name) != nullptr && registry_.hasResource(name);
}

void ResourceMag::notifyChange()
{
    if (listener_)
        listener_->update();
}

ResourceFileList ResourceMag::getResourceFileList(const std::string& name)
{
    const std::string desc = registry_.getDescFile(name);
    auto object = registry_.getResourceProperty(name);
    // A resource without a description object or a description file is a single entry in folder 0.
    if (!object || desc.empty())
        return {{name, 0}};
    std::vector<std::string> names;
    std::vector<int> ids;
    object->getFiles(names, ids);
    // -1 means not found; only the first matching position is kept.
    int nameFolder = -1, descFolder = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name && nameFolder == -1)
            nameFolder = ids[i];
        if (names[i] == desc && descFolder == -1)
            descFolder = ids[i];
    }
    ResourceFileList out;
    // When the object does not list the main file, its folder is the object's kind; the
    // description falls back to folder 6.
    out.push_back({name, nameFolder == -1 ? object->getKind() : nameFolder});
    out.push_back({desc, descFolder == -1 ? 6 : descFolder});
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != name)
            out.push_back({names[i], ids[i]});
    return out;
}
