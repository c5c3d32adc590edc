/*
 * Reads and writes an element's attributes by linear search over its ordered list of name-value
 * pairs; the first pair whose name matches wins.
 */
#include "platform/corelane/net/INode.h"

namespace yake {
namespace data {
namespace dom {

std::string INode::getAttributeValueAs(const std::string& name) const
{
    for (const auto& a : attributes_)
        if (a.first == name)
            return a.second;
    return std::string();
}

bool INode::hasAttribute(const std::string& name) const
{
    for (const auto& a : attributes_)
        if (a.first == name)
            return true;
    return false;
}

// An existing name keeps its position and only its value changes; a name not yet present is
// appended at the end.
void INode::setAttribute(const std::string& name, const std::string& value)
{
    for (auto& a : attributes_)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes_.emplace_back(name, value);
}

} // namespace dom
} // namespace data
} // namespace yake
