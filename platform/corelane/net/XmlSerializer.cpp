/*
 * Reads XML from a file or from memory with pugixml and turns it into an INode tree. Both entry
 * points load into a local pugi document, then finish either records an error or builds a new root
 * node holding each top-level element, converted recursively with attributes and only the first
 * text or CDATA child as value.
 */
#include "platform/corelane/net/XmlSerializer.h"

#include <pugixml.hpp>

namespace yake {
namespace data {
namespace dom {
namespace xml {

namespace {

std::shared_ptr<INode> convert(const pugi::xml_node& element)
{
    auto node = std::make_shared<INode>(element.name());
    for (const auto& a : element.attributes())
        node->setAttribute(a.name(), a.value());
    bool haveText = false;
    for (const auto& child : element.children()) {
        if (child.type() == pugi::node_element)
            node->addNode(convert(child));
        else if (!haveText && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)) {
            node->setValue(child.value());
            haveText = true;
        }
    }
    return node;
}

bool finish(const pugi::xml_parse_result& result, const pugi::xml_document& doc, const std::string& where,
            std::shared_ptr<INode>& document, std::string& error)
{
    if (!result) {
        // The message reads "<path or text>: <description> at offset <n>", and the earlier
        // document is left in place.
        error = where + ": " + result.description() + " at offset " + std::to_string(result.offset);
        return false;
    }
    auto root = std::make_shared<INode>();
    for (const auto& child : doc.children())
        if (child.type() == pugi::node_element)
            root->addNode(convert(child));
    // The tree is replaced only on success, so a failed parse keeps the previous result available.
    document = root;
    error.clear();
    return true;
}

unsigned options(bool keepWhitespace)
{
    // Without parse_ws_pcdata, pugixml drops text nodes made only of whitespace.
    return pugi::parse_default | (keepWhitespace ? pugi::parse_ws_pcdata : 0u);
}

} // namespace

bool XmlSerializer::parse(const std::string& path, bool keepWhitespace)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_file(path.c_str(), options(keepWhitespace));
    return finish(result, doc, path, document_, error_);
}

bool XmlSerializer::parseText(const std::string& text, bool keepWhitespace)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options(keepWhitespace));
    return finish(result, doc, "text", document_, error_);
}

} // namespace xml
} // namespace dom
} // namespace data
} // namespace yake
