#pragma once

#include <memory>
#include <string>

#include "platform/corelane/net/INode.h"

namespace yake {
namespace data {
namespace dom {
namespace xml {

/// Reads an XML file into a tree of INode: the document node holds the root
/// element(s) as children.
class XmlSerializer {
public:
    /// Reads `path`; false (with lastError() saying where) when it cannot be read or
    /// parsed. `keepWhitespace` keeps whitespace-only text.
    bool parse(const std::string& path, bool keepWhitespace);
    /// The same from text in memory.
    bool parseText(const std::string& text, bool keepWhitespace);

    /// The document node of the last successful parse (empty before).
    std::shared_ptr<INode> getDocumentNode() const { return document_; }
    const std::string& lastError() const { return error_; }

private:
    std::shared_ptr<INode> document_;
    std::string error_;
};

} // namespace xml
} // namespace dom
} // namespace data
} // namespace yake
