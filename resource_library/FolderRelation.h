#pragma once
#include "resource_library/DeferredSave.h"
#include "resource_library/RelationTreeNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The library's tree of category folders and resource entries, kept in
// relation.txt. The file is plain text without separators:
//   a node with children   "<0(" id " " name ")" children... ">"
//   a node without         "<" kind "(" id " " name ")>"
// The root {0, -99999, "sys root"} is not written; its folder children come
// first (without folder 25000 and everything below it), then its resources.
//
// The program and library_add may file entries in one tree at once: a save
// to the loaded file (MergedSave) locks its folder, reads the file again,
// applies this tree's additions and removals since its last save on top of
// what it finds, and replaces the file; entries another program filed
// meanwhile are then filed in this tree too. A save that cannot take the
// lock in time fails and keeps its changes for the next one.
class FolderRelation {
public:
    static constexpr int kRootId = -99999;
    static constexpr int kUnfiledFolderId = 24999;
    static constexpr int kHiddenFolderId = 25000;
    static constexpr int kTopLevelMaxId = 900;
    static constexpr std::size_t kMaxNameLength = 299;

    FolderRelation();
    ~FolderRelation();
    FolderRelation(const FolderRelation&) = delete;
    FolderRelation& operator=(const FolderRelation&) = delete;

    // Whether the file can hold this resource name: not empty, not starting
    // with a blank, without ')' or a line break, at most 299 bytes.
    static bool canStoreName(const std::string& name);

    // Reads the tree; an empty path means the folder table's "folderRelation"
    // folder and "relation.txt". A missing or unreadable file leaves the tree
    // without root. A file that breaks off or is malformed keeps the nodes read
    // so far, returns false, and is never overwritten by this tree.
    bool load(const std::string& path);
    // Writes the tree (to the loaded file when path is empty). False without
    // root, when the loaded file was not read whole, or when writing fails.
    bool save(const std::string& path = std::string());

    // While a batch is open, changes are saved once, when it ends; endBatch
    // reports whether that save succeeded.
    void beginBatch() { deferredSave_.begin(); }
    bool endBatch();

    // Where and why the last load or save failed ("" after a successful load).
    const std::string& lastError() const { return lastError_; }
    const std::string& relationPath() const { return relationPath_; }
    RelationTreeNode* root() const { return root_.get(); }

    bool insertResourceNode(const std::string& name, int folderId);
    // Files a new entry under the folder (or folder 24999 when the folder is
    // not known) and saves. False when the name cannot be stored, is filed
    // already, no folder takes it, or the save fails.
    bool addResourceToFolder(const std::string& name, int folderId);
    // Removes a resource entry and saves; false for a null node or a folder.
    bool deleteResourceNode(RelationTreeNode* node);

    static std::vector<RelationTreeNode*> getChildFolders(const RelationTreeNode* node);
    static std::vector<RelationTreeNode*> getChildResources(const RelationTreeNode* node);
    // Every resource entry below the node: its own first, then the folders'
    // entries, the last folder first.
    static std::vector<RelationTreeNode*> collectResourceNodes(const RelationTreeNode* node);
    // The category and sub-folder (-1 for none) of a filed resource.
    bool findResourceFolder(const std::string& name, int& category, int& subFolder) const;

    RelationTreeNode* findFolder(int id) const;
    RelationTreeNode* findResource(const std::string& name) const;

    // The text the tree is saved as.
    std::string serialize() const;

private:
    // One addition or removal since the last save, applied again to the
    // file's tree when it is saved.
    struct Change {
        bool add;
        std::string name;
        int folderId;
    };
    void clear();
    // Builds the tree from the text; false with the offset and the fault.
    bool parse(const std::string& text, std::size_t& at, std::string& fault);
    bool saveMerged();
    void apply(const Change& change);
    void takeEntriesFrom(const FolderRelation& other);
    std::vector<Change> pending_;

    std::unique_ptr<RelationTreeNode> root_;
    std::map<int, RelationTreeNode*> folderIndex_;
    std::map<std::string, RelationTreeNode*> resourceIndex_;
    std::string relationPath_;
    std::string lastError_;
    // Set when an existing file could not be read whole: it must not be
    // replaced by the part that was read.
    bool writeBlocked_ = false;
    DeferredSave deferredSave_;
    bool commit();
};
