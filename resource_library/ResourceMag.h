#pragma once
#include "resource_library/FolderRelation.h"
#include "resource_library/ResourceFileEntry.h"
#include "resource_library/ResourceRegistry.h"

#include <memory>
#include <string>
#include <vector>

class IMaterialScriptLoader;
class INetSubject;
class ModelObjectProperty;

// The resource manager: the folder tree and the registry of the library in
// the working folder, and the one place that registers resources.
class ResourceMag {
public:
    // The process-wide manager, made (and both files loaded) on first use.
    static ResourceMag* Instance();

    // Loads both library files from the folder table's places and rewrites
    // relation.txt in normal form when it was read whole.
    ResourceMag();
    ~ResourceMag();
    ResourceMag(const ResourceMag&) = delete;
    ResourceMag& operator=(const ResourceMag&) = delete;

    FolderRelation& folders() { return relation_; }
    ResourceRegistry& registry() { return registry_; }
    const FolderRelation& folders() const { return relation_; }
    const ResourceRegistry& registry() const { return registry_; }

    std::string getDescFile(const std::string& name) const { return registry_.getDescFile(name); }
    std::string makeUniqueName(const std::string& prefix) const { return registry_.makeUniqueName(prefix); }
    // makeUniqueName with this machine's number as prefix.
    std::string makeMachineUniqueName() const;

    // Files a registered resource under the folder of its object type and
    // notifies the listener. False without a description object or when it
    // could not be filed.
    bool addResource(const std::string& name);
    std::string resourceCaption(const std::string& name);

    RelationTreeNode* root() const { return relation_.root(); }
    std::vector<RelationTreeNode*> getSubFolders(const RelationTreeNode* node) const;
    std::vector<RelationTreeNode*> getFolderResources(const RelationTreeNode* node) const;
    std::vector<RelationTreeNode*> getAllResourceNodes(const RelationTreeNode* node) const;
    bool addResourceToFolder(const std::string& name, int folderId);
    bool findResourceFolder(const std::string& name, int& category, int& subFolder) const;
    bool deleteResourceNode(RelationTreeNode* node);

    // The entries of the resource's package group without its marker: the
    // resource's main file, its description, then its other files.
    ResourceFileList getResourceFileList(const std::string& name);

    // Filed in the tree and known to the registry: a package passes it over.
    bool isFiledAndKnown(const std::string& name) const;

    void setChangeListener(INetSubject* listener) { listener_ = listener; }
    INetSubject* changeListener() const { return listener_; }
    void notifyChange();
    void setMaterialScriptLoader(IMaterialScriptLoader* loader) { materialLoader_ = loader; }
    IMaterialScriptLoader* materialScriptLoader() const { return materialLoader_; }

private:
    FolderRelation relation_;
    ResourceRegistry registry_;
    INetSubject* listener_ = nullptr;
    IMaterialScriptLoader* materialLoader_ = nullptr;
};
