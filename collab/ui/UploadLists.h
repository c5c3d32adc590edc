#pragma once

#include "collab/ui/OptionTreeNode.h"

#include <string>
#include <vector>

namespace yake {
namespace data {
namespace dom {
class INode;
}
} // namespace data
} // namespace yake

// The choice lists of the upload configuration: the files that the first
// configuration file under "xml", section "UploadConfig", names.
namespace UploadLists {

// The file named under `key`, "" when the configuration has none.
std::string fileOf(const std::string& key);

// node.name = the element's "name"; one child per child element, in order.
void buildLocationTree(OptionTreeNode& node, const yake::data::dom::INode& element);
// A tree file: the root (named `rootName`) gets one node per child element of
// the document element. False when the file cannot be read (root stays empty).
bool loadTree(const std::string& path, const std::string& rootName, OptionTreeNode& root);
// A list file: the "value" of every child element of the document element.
bool loadValues(const std::string& path, std::vector<std::string>& values);

} // namespace UploadLists
