#pragma once
#include "resource_library/RelationNode.h"

#include <memory>
#include <vector>

// A node of the folder tree. Children keep the order in which they were
// added; the tree owns its nodes, panels keep plain pointers to them.
class RelationTreeNode {
public:
    explicit RelationTreeNode(RelationNode node, RelationTreeNode* parent = nullptr)
        : node_(std::move(node)), parent_(parent)
    {
    }

    const RelationNode& node() const { return node_; }
    RelationTreeNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<RelationTreeNode>>& children() const { return children_; }

    RelationTreeNode* appendChild(RelationNode node)
    {
        children_.push_back(std::make_unique<RelationTreeNode>(std::move(node), this));
        return children_.back().get();
    }

    // Unlinks and frees one child; false when it is not a child of this node.
    bool removeChild(const RelationTreeNode* child)
    {
        for (auto it = children_.begin(); it != children_.end(); ++it) {
            if (it->get() == child) {
                children_.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    RelationNode node_;
    RelationTreeNode* parent_;
    std::vector<std::unique_ptr<RelationTreeNode>> children_;
};
