/*
 * Keeps a tree of folders and resources read from a text file of nested nodes, with indexes from
 * folder id and from resource name to tree nodes. A file that exists but cannot be read or parsed
 * blocks writes to its path. Each add or delete changes the tree, records a Change in pending_ and
 * commits through DeferredSave, so inside a batch the save waits for endBatch. Saving to the
 * loaded path merges: the file on disk is parsed again, the pending changes are replayed on it,
 * and that result is written; then entries found only on disk are added to this tree.
 */
#include "resource_library/FolderRelation.h"

#include "resource_library/LibraryFolders.h"
#include "resource_library/MergedSave.h"
#include "resource_library/WholeFile.h"
#include "platform/win/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Reads "%d" as scanf would: white space, an optional sign, digits.
bool readInt(const std::string& s, std::size_t& pos, int& value)
{
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
        ++pos;
    std::size_t start = pos;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+'))
        ++pos;
    std::size_t digits = pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
        ++pos;
    // With no digits, even after a lone sign, the read fails; pos has by then moved past any white
    // space and sign.
    if (pos == digits)
        return false;
    errno = 0;
    long long v = std::strtoll(s.c_str() + start, nullptr, 10);
    // errno catches strtoll's own overflow, and the range check catches values that fit in long
    // long but not in a 32-bit int.
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

void writeNode(const RelationTreeNode& n, std::string& out)
{
    const RelationNode& r = n.node();
    // A node with children is written with kind 0 whatever its own kind, followed by its children
    // and '>'. A leaf is closed at once. Example: a node with id 5 named A that holds a leaf of
    // kind k, id 5, named x gives <0(5 A)<k(5 x)>>.
    if (!n.children().empty()) {
        out += "<0(" + std::to_string(r.id) + " " + r.name + ")";
        for (const auto& c : n.children())
            writeNode(*c, out);
        out += ">";
    } else {
        out += "<" + std::to_string(r.kind) + "(" + std::to_string(r.id) + " " + r.name + ")>";
    }
}

}  // namespace

FolderRelation::FolderRelation() = default;
FolderRelation::~FolderRelation() = default;

bool FolderRelation::canStoreName(const std::string& name)
{
    // Refuses names that parse could not read back unchanged: white space before a name is
    // skipped, ')' ends it, and the length cap is the one parse checks.
    if (name.empty() || name.size() > kMaxNameLength || name[0] == ' ')
        return false;
    return name.find_first_of(")\r\n") == std::string::npos;
}

void FolderRelation::clear()
{
    // Also clears the path and the write block, so until load sets a path no change is saved.
    root_.reset();
    folderIndex_.clear();
    resourceIndex_.clear();
    relationPath_.clear();
    writeBlocked_ = false;
    pending_.clear();
}

bool FolderRelation::load(const std::string& pathIn)
{
    clear();
    lastError_.clear();
    // An empty path means relation.txt in the library's folderRelation folder.
    const std::string path = pathIn.empty() ? LibraryFolders::folder("folderRelation") + "relation.txt" : pathIn;
    std::string s;
    std::string why;
    if (!readWholeFile(path, s, &why)) {
        lastError_ = path + ": cannot be read (" + why + ")";
        // A missing file leaves relationPath_ empty, so later edits stay in memory only; an
        // existing file that cannot be read keeps its path but blocks writes to it.
        if (!fileIsMissing(path)) {
            // An existing file we cannot read stays as it is.
            relationPath_ = path;
            writeBlocked_ = true;
        }
        return false;
    }
    relationPath_ = path;
    std::size_t at = 0;
    std::string fault;
    if (!parse(s, at, fault)) {
        lastError_ = path + ": offset " + std::to_string(at) + ": " + fault;
        // The tree keeps the nodes parsed before the fault, but the damaged file is never
        // overwritten by save.
        writeBlocked_ = true;
        return false;
    }
    return true;
}

bool FolderRelation::parse(const std::string& s, std::size_t& at, std::string& fault)
{
    // open is the stack of nodes still waiting for their '>', with the root at the bottom; a '>'
    // with only the root open is a fault.
    root_ = std::make_unique<RelationTreeNode>(RelationNode{RelationNode::Folder, kRootId, "sys root"});
    std::vector<RelationTreeNode*> open{root_.get()};
    auto fail = [&](std::size_t where, const std::string& why) {
        at = where;
        fault = why;
        return false;
    };
    std::size_t pos = 0;
    for (;;) {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        if (pos == s.size())
            break;
        const std::size_t start = pos;
        char c = s[pos++];
        if (c == '>') {
            if (open.size() == 1)
                return fail(start, "'>' without an open node");
            open.pop_back();
            continue;
        }
        if (c != '<')
            return fail(start, std::string("unexpected character '") + c + "'");
        RelationNode node;
        // The header is '<', kind, '(' and id, with white space allowed before each number. Every
        // fault inside a node is reported at that node's '<'.
        if (!readInt(s, pos, node.kind) || pos >= s.size() || s[pos++] != '(' || !readInt(s, pos, node.id))
            return fail(start, "bad node header");
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
        std::size_t close = s.find(')', pos);
        if (close == std::string::npos)
            return fail(start, "name not closed");
        // The same limit as canStoreName, so every name that can be saved can also be loaded.
        if (close - pos > kMaxNameLength)
            return fail(start, "name longer than 299 bytes");
        node.name = s.substr(pos, close - pos);
        pos = close + 1;
        // Kind, id and name are copied before node is moved into the tree.
        const int kind = node.kind;
        const int id = node.id;
        const std::string name = node.name;
        RelationTreeNode* t = open.back()->appendChild(std::move(node));
        // Every node, leaf or not, is pushed as open, so each needs its own '>'.
        open.push_back(t);
        // Non-folder kinds are indexed by name and folders by id; a repeated name or id leaves the
        // index pointing at the later node.
        if (kind != RelationNode::Folder)
            resourceIndex_[name] = t;
        else
            folderIndex_[id] = t;
    }
    if (open.size() != 1)
        return fail(s.size(), "file ends inside a node");
    return true;
}

std::string FolderRelation::serialize() const
{
    std::string out;
    if (!root_)
        return out;
    // Folders come first, leaving out the hidden folder and all it holds, then the root's
    // non-folder entries, so the order on disk can differ from the tree's child order.
    for (RelationTreeNode* f : getChildFolders(root_.get()))
        if (f->node().id != kHiddenFolderId)
            writeNode(*f, out);
    for (const auto& c : root_->children())
        if (c->node().kind != RelationNode::Folder)
            writeNode(*c, out);
    return out;
}

bool FolderRelation::save(const std::string& pathIn)
{
    if (!root_)
        return false;
    const std::string path = pathIn.empty() ? relationPath_ : pathIn;
    // The loaded path is refused while writes to it are blocked. Any other path is written whole
    // and atomically from this tree, with no merge.
    if (path.empty() || (path == relationPath_ && writeBlocked_))
        return false;
    if (path == relationPath_)
        return saveMerged();
    std::string error;
    return win::writeFileAtomically(path, serialize(), error);
}

bool FolderRelation::saveMerged()
{
    // The file as another program left it, with this tree's changes since its
    // last save on top; a file that cannot be read whole (damaged from
    // outside: every save replaces it whole) gives way to this tree.
    FolderRelation onDisk;
    // Records whether the file on disk was used, so its entries are taken over once the write
    // succeeds.
    bool useDisk = false;
    // The lambda gets the file's current text or null, and returns the text to write.
    const auto merge = [&](const std::string* current) {
        std::size_t at = 0;
        std::string fault;
        useDisk = current && onDisk.parse(*current, at, fault);
        // A missing or unparsable file gives way to this tree's own serialization.
        if (!useDisk)
            return serialize();
        // Replaying only pending_ keeps the entries another program added or removed since this
        // tree's last save.
        for (const Change& c : pending_)
            onDisk.apply(c);
        return onDisk.serialize();
    };
    std::string error;
    if (!MergedSave::save(relationPath_, merge, error)) {
        lastError_ = error;
        return false;
    }
    if (useDisk)
        takeEntriesFrom(onDisk);
    // pending_ is cleared only after a successful write, so a failed save keeps the changes for
    // the next one.
    pending_.clear();
    return true;
}

void FolderRelation::apply(const Change& c)
{
    RelationTreeNode* filed = findResource(c.name);
    // An add is skipped when the name is already filed, and falls back to the unfiled folder when
    // its own folder is absent. A removal of an absent name does nothing.
    if (c.add) {
        if (!filed && !insertResourceNode(c.name, c.folderId))
            insertResourceNode(c.name, kUnfiledFolderId);
    } else if (filed) {
        resourceIndex_.erase(c.name);
        filed->parent()->removeChild(filed);
    }
}

void FolderRelation::takeEntriesFrom(const FolderRelation& other)
{
    // Entries are only added here: panels hold pointers to this tree's nodes,
    // so one another program removed stays in memory until the next start
    // (the file no longer has it, and later saves keep it that way).
    for (RelationTreeNode* r : collectResourceNodes(other.root())) {
        const std::string& name = r->node().name;
        if (findResource(name))
            continue;
        RelationTreeNode* holder = r->parent();
        // A resource directly under the other root goes under this root. Any other goes to this
        // tree's folder with the same id, else to the unfiled folder, else it is not taken.
        RelationTreeNode* folder = holder == other.root() ? root_.get() : findFolder(holder->node().id);
        if (!folder)
            folder = findFolder(kUnfiledFolderId);
        if (folder)
            resourceIndex_.emplace(name, folder->appendChild(r->node()));
    }
}

RelationTreeNode* FolderRelation::findFolder(int id) const
{
    auto it = folderIndex_.find(id);
    return it == folderIndex_.end() ? nullptr : it->second;
}

RelationTreeNode* FolderRelation::findResource(const std::string& name) const
{
    auto it = resourceIndex_.find(name);
    return it == resourceIndex_.end() ? nullptr : it->second;
}

bool FolderRelation::insertResourceNode(const std::string& name, int folderId)
{
    RelationTreeNode* folder = findFolder(folderId);
    if (!folder)
        return false;
    // A resource node carries its folder's id; findResourceFolder reads the folder back from that
    // id.
    RelationTreeNode* t = folder->appendChild(RelationNode{RelationNode::Resource, folderId, name});
    resourceIndex_.emplace(name, t);
    return true;
}

bool FolderRelation::addResourceToFolder(const std::string& name, int folderId)
{
    // Names that cannot be stored and names already filed are refused before anything changes.
    if (!canStoreName(name) || findResource(name))
        return false;
    if (!insertResourceNode(name, folderId) && !insertResourceNode(name, kUnfiledFolderId))
        return false;
    // The requested folder id is recorded even when the node fell back to unfiled; apply repeats
    // the same fallback on the disk copy.
    pending_.push_back({true, name, folderId});
    // Without a loaded path nothing is saved, and the change stays pending.
    if (!relationPath_.empty())
        return commit();
    return true;
}

bool FolderRelation::deleteResourceNode(RelationTreeNode* node)
{
    // Folders and parentless nodes are refused.
    if (!node || node->node().kind == RelationNode::Folder || !node->parent())
        return false;
    auto it = resourceIndex_.find(node->node().name);
    // The index entry is dropped only when it points at this node, because a repeated name can
    // index a different node.
    if (it != resourceIndex_.end() && it->second == node)
        resourceIndex_.erase(it);
    // Recorded before the node leaves its parent.
    pending_.push_back({false, node->node().name, 0});
    node->parent()->removeChild(node);
    if (!relationPath_.empty())
        return commit();
    return true;
}

std::vector<RelationTreeNode*> FolderRelation::getChildFolders(const RelationTreeNode* node)
{
    std::vector<RelationTreeNode*> out;
    if (node)
        for (const auto& c : node->children())
            if (c->node().kind == RelationNode::Folder)
                out.push_back(c.get());
    return out;
}

std::vector<RelationTreeNode*> FolderRelation::getChildResources(const RelationTreeNode* node)
{
    std::vector<RelationTreeNode*> out;
    if (node)
        for (const auto& c : node->children())
            if (c->node().kind == RelationNode::Resource)
                out.push_back(c.get());
    return out;
}

std::vector<RelationTreeNode*> FolderRelation::collectResourceNodes(const RelationTreeNode* node)
{
    // The node's own resources come first, then depth-first over folders with an explicit stack,
    // so the order does not follow the file.
    std::vector<RelationTreeNode*> out = getChildResources(node);
    std::vector<RelationTreeNode*> stack = getChildFolders(node);
    while (!stack.empty()) {
        RelationTreeNode* f = stack.back();
        stack.pop_back();
        for (RelationTreeNode* r : getChildResources(f))
            out.push_back(r);
        for (RelationTreeNode* sub : getChildFolders(f))
            stack.push_back(sub);
    }
    return out;
}

bool FolderRelation::findResourceFolder(const std::string& name, int& category, int& subFolder) const
{
    for (RelationTreeNode* r : collectResourceNodes(root_.get())) {
        if (r->node().name != name)
            continue;
        const int id = r->node().id;
        // Ids up to kTopLevelMaxId are categories themselves; a larger id is a subfolder, and the
        // category is the id of the holder's parent. When the holder has no parent, category is
        // left as the caller passed it. Only the first match in walk order counts.
        if (id <= kTopLevelMaxId) {
            category = id;
            subFolder = -1;
        } else {
            subFolder = id;
            RelationTreeNode* holder = r->parent();
            if (holder && holder->parent())
                category = holder->parent()->node().id;
        }
        return true;
    }
    return false;
}

bool FolderRelation::commit()
{
    // Saves now, or marks the file for saving when the open batch ends.
    return deferredSave_.changed([this] { return save(); });
}

bool FolderRelation::endBatch()
{
    // Closes one batch level; the outermost one runs a single save covering every change made
    // inside it.
    return deferredSave_.end([this] { return save(); });
}
