#pragma once

#include <memory>
#include <string>
#include <vector>

namespace yake {
namespace data {
namespace dom {

/// One element of a read document: its name, string attributes and children in
/// document order.
class INode {
public:
    using NodeList = std::vector<std::shared_ptr<INode>>;

    INode() = default;
    explicit INode(std::string name) : name_(std::move(name)) {}

    const std::string& getName() const { return name_; }
    /// The attribute's value, or "" when the element has none of that name.
    std::string getAttributeValueAs(const std::string& name) const;
    bool hasAttribute(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& getAttributes() const { return attributes_; }
    const NodeList& getNodes() const { return children_; }
    /// The element's own text (its first text child), or "".
    const std::string& getValue() const { return value_; }

    void setAttribute(const std::string& name, const std::string& value);
    void addNode(std::shared_ptr<INode> child) { children_.push_back(std::move(child)); }
    void setValue(std::string value) { value_ = std::move(value); }

private:
    std::string name_;
    std::string value_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    NodeList children_;
};

} // namespace dom
} // namespace data
} // namespace yake
