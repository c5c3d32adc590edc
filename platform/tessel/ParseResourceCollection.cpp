/*
 * Loads and stores the program's XML documents. Parse checks that the path is a regular file,
 * reads it whole, checks the root element, version and type, and then hands the root to the
 * derived class's readBody. Save builds the root, calls writeBody and writes the text atomically.
 * The search folders are process-wide state behind one mutex, consulted by resolvePath when an
 * object is built from a bare name. Derived classes choose their type through documentType, and
 * clear resets the type to it.
 */
#include "platform/tessel/ParseResourceCollection.h"

#include "platform/win/AtomicFile.h"
#include "platform/tessel/XmlText.h"
#include "platform/win/RegularFile.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace Tessel {

namespace {

// Every document's root element must have this name, and save always writes it.
const char* const kRootElement = "tessel";

// Attribute values keep their tabs and line breaks (the writer escapes them).
const unsigned kParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

// Function-local statics are built on first use, so callers from other static initializers still
// find the mutex and the folder list constructed.
std::mutex& searchMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& searchFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

// Any stat success counts, so a folder of that name also counts as present.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

ParseResourceCollection::ParseResourceCollection(const std::string& path)
    : mPath(resolvePath(path))
{
}

ParseResourceCollection::~ParseResourceCollection() = default;

void ParseResourceCollection::setSearchFolders(const std::vector<std::string>& folders)
{
    std::lock_guard<std::mutex> lock(searchMutex());
    searchFolders() = folders;
}

std::vector<std::string> ParseResourceCollection::getSearchFolders()
{
    std::lock_guard<std::mutex> lock(searchMutex());
    return searchFolders();
}

std::string ParseResourceCollection::resolvePath(const std::string& name)
{
    // A name containing a slash, or an empty name, is used as given, and only bare names are
    // searched: "plans/a.xml" comes back unchanged, while "a.xml" with folders {"data"} becomes
    // "data/a.xml" when that file exists.
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    std::lock_guard<std::mutex> lock(searchMutex());
    const std::vector<std::string>& folders = searchFolders();
    // The folder is taken by value so the separator can be added without touching the list; "data"
    // and "data/" both give "data/a.xml".
    auto join = [](std::string folder, const std::string& file) {
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder + file;
    };
    for (const std::string& folder : folders) {
        std::string candidate = join(folder, name);
        if (fileExists(candidate))
            return candidate;
    }
    // With no folders, or when the current folder holds the file, the bare name stays relative to
    // the current folder.
    if (folders.empty() || fileExists(name))
        return name;
    // A new document of a bare name goes to the first search folder.
    return join(folders.front(), name);
}

bool ParseResourceCollection::getType(std::string& type) const
{
    type = mType;
    // A derived object holds its own type from its constructor's clear onward, even before a
    // parse, while the probe holds none until a parse succeeds.
    return !mType.empty();
}

void ParseResourceCollection::clear()
{
    // For a derived class this sets its own type name; for the probe it sets the empty string.
    mType = documentType();
}

bool ParseResourceCollection::readBody(const pugi::xml_node&, std::string&)
{
    return true;
}

void ParseResourceCollection::writeBody(pugi::xml_node&) const {}

bool ParseResourceCollection::parse()
{
    // clear sets the type to documentType, and the type is emptied again at once, so every failure
    // below leaves no type.
    clear();
    mType.clear();
    mError.clear();
    const std::string wanted = documentType();

    struct stat st {};
    if (stat(mPath.c_str(), &st) != 0) {
        // Only a missing file of a derived type parses, as an empty document; the probe has no
        // type to give it, and any other stat error fails.
        if (errno == ENOENT && !wanted.empty()) {
            // A document that does not exist yet is an empty one.
            mType = wanted;
            return true;
        }
        mError = mPath + ": cannot open the file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // A folder opens as a stream of unknown length; never hand it to the parser.
        mError = mPath + ": not a file";
        return false;
    }
    // Read whole (never blocking, bounded) and parsed from memory.
    constexpr std::uintmax_t kMaxDocumentBytes = std::uintmax_t(256) << 20;
    // The size limit passed below is 256 << 20 = 268435456 bytes, and the parser then works from
    // the buffer in memory.
    std::string text;
    std::string why;
    if (!win::readWholeFile(mPath, text, why, kMaxDocumentBytes)) {
        mError = why;
        return false;
    }

    pugi::xml_document doc;
    // kParseFlags leave out attribute whitespace conversion, so tabs and line breaks inside
    // attribute values survive the read.
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!result) {
        std::ostringstream s;
        s << mPath << ": " << result.description() << " at offset " << result.offset;
        mError = s.str();
        return false;
    }
    pugi::xml_node root = doc.document_element();
    int version = 0;
    std::string type;
    // The root name, an integer version and a non-empty type attribute are all required before the
    // version or the type is compared.
    if (std::string(root.name()) != kRootElement || !XmlText::getInt(root, "version", version)
        || !XmlText::getString(root, "type", type) || type.empty()) {
        mError = mPath + ": not a document of this program";
        return false;
    }
    // Versions 1 through formatVersion are accepted; a version outside that range is refused
    // before the body is read.
    if (version < 1 || version > formatVersion) {
        mError = mPath + ": unknown format version " + std::to_string(version);
        return false;
    }
    // The probe accepts any type; a derived class accepts only its own.
    if (!wanted.empty() && type != wanted) {
        mError = mPath + ": a " + type + " document, not " + wanted;
        return false;
    }
    std::string error;
    if (!readBody(root, error)) {
        // readBody may have filled fields before failing, so they are cleared again and the type
        // dropped.
        clear();
        mType.clear();
        mError = mPath + ": " + error;
        return false;
    }
    // The type is set only after the body has been read in full.
    mType = type;
    return true;
}

bool ParseResourceCollection::save(const std::string& path)
{
    mError.clear();
    // An empty path writes to the document's own path; saving elsewhere leaves mPath unchanged.
    const std::string target = path.empty() ? mPath : path;
    const std::string type = documentType();
    // The probe has no type and writes nothing.
    if (type.empty()) {
        mError = "a type probe holds no content to save";
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child(kRootElement);
    XmlText::setInt(root, "version", formatVersion);
    XmlText::setString(root, "type", type);
    writeBody(root);

    std::ostringstream out;
    // The declaration node written above carries version 1.0 and UTF-8; the body is indented by
    // two spaces.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // The result and any error message come from the atomic write.
    return win::writeFileAtomically(target, out.str(), mError);
}

} // namespace Tessel
