#pragma once

#include <set>
#include <string>
#include <vector>

class RelationTreeNode;

// The order of the library panel's list and the entries of its category
// combo, without widgets. Resources added through the panel since start come
// first, the newest at the top; the others follow in collection order.
class StorageListing
{
public:
    // Remembers a resource added through the panel (a name added again moves
    // to the newest place).
    void noteAdded(const std::string& name);
    const std::vector<std::string>& addedOrder() const { return addedOrder_; }

    // The collected entries in list order.
    std::vector<RelationTreeNode*> order(const std::vector<RelationTreeNode*>& collected) const;

    // Combo entries: the root ("全部商品") and then every top-level folder in
    // tree order. Empty without root.
    static std::vector<RelationTreeNode*> categories(RelationTreeNode* root);

    static constexpr const char* kAllText = "全部商品";

private:
    std::set<std::string> recentlyAddedNames_;
    std::vector<std::string> addedOrder_;
};
