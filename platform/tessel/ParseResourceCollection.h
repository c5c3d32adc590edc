#pragma once

#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Tessel {

// A description or scene document in a file (format: platform/tessel/FORMAT.md).
//
// Used as it is, the class is a type probe: `parse` reads any document and
// `getType` names it ("PicDesc", "MeshDesc", "2DFileDesc", "SceneDesc",
// "Scene", "RenderDesc"); a missing or unreadable file does not parse.
// The Serialize* classes derive from it, hold one document type each, and
// treat a missing file as an empty document (a new file is saved that way).
// A present but corrupt file, or one of another type, never parses.
class ParseResourceCollection {
public:
    // The path may be a bare file name found in one of the search folders.
    explicit ParseResourceCollection(const std::string& path);
    virtual ~ParseResourceCollection();

    ParseResourceCollection(const ParseResourceCollection&) = delete;
    ParseResourceCollection& operator=(const ParseResourceCollection&) = delete;

    // Reads the file; true on success. A failed parse leaves the document empty.
    bool parse();

    // The document's type name; false (and "") when none has been read.
    bool getType(std::string& type) const;
    const std::string& getType() const { return mType; }

    // Writes the document to `path`, or to its own path when `path` is empty.
    // The write is atomic (a temporary file renamed over the old one); a
    // failed write returns false and leaves the old file as it was.
    bool save(const std::string& path = std::string());

    // Empties the document before it is refilled.
    virtual void clear();

    // The file this document reads and writes by default.
    const std::string& getPath() const { return mPath; }

    // Why the last parse or save failed ("" after a success).
    const std::string& getLastError() const { return mError; }

    // Where documents given by a bare file name (no '/') live: the first of
    // these folders that holds the file, else the current folder when it
    // holds it, else (a new document) the first folder. Without search
    // folders a bare name is relative to the current folder.
    static void setSearchFolders(const std::vector<std::string>& folders);
    static std::vector<std::string> getSearchFolders();
    static std::string resolvePath(const std::string& name);

    static constexpr int formatVersion = 1;

protected:
    // The type this class reads and writes; empty for the type probe.
    virtual std::string documentType() const { return std::string(); }
    // Reads the content under the root element; false (with a reason) on bad content.
    virtual bool readBody(const pugi::xml_node& root, std::string& error);
    // Writes the content under the root element.
    virtual void writeBody(pugi::xml_node& root) const;

private:
    std::string mPath;
    std::string mType;
    std::string mError;
};

} // namespace Tessel
