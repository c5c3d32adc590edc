/*
 * Orders the library list so that names recorded by noteAdded come first, newest at the top,
 * followed by the other collected entries in collection order. Also builds the category combo's
 * entries from a tree root.
 */
#include "resource_library/ui/StorageListing.h"

#include "resource_library/RelationTreeNode.h"

#include <algorithm>
#include <map>

void StorageListing::noteAdded(const std::string& name)
{
    // A repeated name is erased from its old place before being appended, so each name appears
    // once and a re-added name becomes the newest.
    if (!recentlyAddedNames_.insert(name).second)
        addedOrder_.erase(std::remove(addedOrder_.begin(), addedOrder_.end(), name), addedOrder_.end());
    addedOrder_.push_back(name);
}

std::vector<RelationTreeNode*> StorageListing::order(const std::vector<RelationTreeNode*>& collected) const
{
    // emplace keeps the first node per recent name, so a recent name collected twice shows once.
    // For example, added a, b, c and collected [x, b, a] give [b, a, x].
    std::map<std::string, RelationTreeNode*> recent;
    for (RelationTreeNode* node : collected)
        if (recentlyAddedNames_.count(node->node().name))
            recent.emplace(node->node().name, node);
    std::vector<RelationTreeNode*> out;
    out.reserve(collected.size());
    // Newest first: walk the added names from the newest end.
    for (auto it = addedOrder_.rbegin(); it != addedOrder_.rend(); ++it) {
        auto found = recent.find(*it);
        if (found != recent.end())
            out.push_back(found->second);
    }
    for (RelationTreeNode* node : collected)
        if (!recentlyAddedNames_.count(node->node().name))
            out.push_back(node);
    return out;
}

std::vector<RelationTreeNode*> StorageListing::categories(RelationTreeNode* root)
{
    std::vector<RelationTreeNode*> out;
    if (!root)
        return out;
    out.push_back(root);
    for (const auto& child : root->children())
        if (child->node().kind == RelationNode::Folder)
            out.push_back(child.get());
    return out;
}
