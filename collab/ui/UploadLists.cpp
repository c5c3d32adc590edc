/*
 * Reads the upload configuration's XML lists into OptionTreeNode trees and string vectors. fileOf
 * finds each list's path in the UploadConfig section of the first xml config file.
 */
#include "collab/ui/UploadLists.h"

#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "platform/corelane/net/XmlSerializer.h"

namespace UploadLists {

namespace {

// The document element of a read file, or null.
std::shared_ptr<yake::data::dom::INode> documentElement(const std::string& path)
{
    if (path.empty())
        return nullptr;
    yake::data::dom::xml::XmlSerializer serializer;
    if (!serializer.parse(path, false) || !serializer.getDocumentNode())
        return nullptr;
    const auto& top = serializer.getDocumentNode()->getNodes();
    // Only the first top-level node is used; an empty document gives null, as a failed parse does.
    return top.empty() ? nullptr : top.front();
}

} // namespace

std::string fileOf(const std::string& key)
{
    ConfigManager* config = ConfigManager::getInstance();
    if (!config)
        return std::string();
    std::vector<ConfigFile*> files = config->getConfigs("xml");
    if (files.empty())
        return std::string();
    const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("UploadConfig");
    return section ? section->getValue(key) : std::string();
}

void buildLocationTree(OptionTreeNode& node, const yake::data::dom::INode& element)
{
    // Each element's name attribute names its node, and every child element becomes a child node,
    // so the tree is as deep as the file.
    node.name = element.getAttributeValueAs("name");
    for (const auto& child : element.getNodes()) {
        node.children.emplace_back();
        buildLocationTree(node.children.back(), *child);
    }
}

bool loadTree(const std::string& path, const std::string& rootName, OptionTreeNode& root)
{
    // The root is reset first, so a failed load leaves an empty, unnamed tree. The root's name
    // comes from rootName, not from the file.
    root = OptionTreeNode{};
    auto element = documentElement(path);
    if (!element)
        return false;
    root.name = rootName;
    for (const auto& child : element->getNodes()) {
        root.children.emplace_back();
        buildLocationTree(root.children.back(), *child);
    }
    return true;
}

bool loadValues(const std::string& path, std::vector<std::string>& values)
{
    auto element = documentElement(path);
    if (!element)
        return false;
    // Values are appended, so any entries already in the vector are kept.
    for (const auto& child : element->getNodes())
        values.push_back(child->getAttributeValueAs("value"));
    return true;
}

} // namespace UploadLists
