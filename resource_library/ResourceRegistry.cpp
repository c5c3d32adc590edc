#include "resource_library/ResourceRegistry.h"

#include "platform/win/AtomicFile.h"
#include "resource_library/FolderRelation.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/LibraryMessage.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/UniqueNameGenerator.h"
#include "resource_library/WholeFile.h"

#include <cctype>

namespace {

bool storable(const std::string& name)
{
    return !name.empty() && name.size() <= ResourceRegistry::kMaxNameLength;
}

// A cursor over the registry text that says where it stopped.
struct Reader {
    const std::string& s;
    std::size_t pos = 0;
    std::string error;

    bool fail(const std::string& why)
    {
        if (error.empty())
            error = "offset " + std::to_string(pos) + ": " + why;
        return false;
    }
    void skipSpace()
    {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
    }
    bool number(long& v, long max)
    {
        skipSpace();
        std::size_t start = pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 10)
            ++pos;
        if (pos == start)
            return fail(pos == s.size() ? "file ends early" : "number expected");
        v = std::stol(s.substr(start, pos - start));
        return v <= max || fail("number too large");
    }
    bool blank() { return (pos < s.size() && s[pos] == ' ' && ++pos) || fail("blank expected"); }
    bool bytes(std::size_t n, std::string& out)
    {
        if (s.size() - pos < n)
            return fail("file ends inside a name");
        out = s.substr(pos, n);
        pos += n;
        return true;
    }
    bool lineEnd()
    {
        if (pos < s.size() && s[pos] == '\r')
            ++pos;
        if (pos == s.size())
            return true;  // a last line without its line end
        return (s[pos] == '\n' && ++pos) || fail("line end expected");
    }
    // "%d " then that many bytes.
    bool name(std::string& out)
    {
        long n = 0;
        return number(n, long(ResourceRegistry::kMaxNameLength)) && blank() && bytes(std::size_t(n), out);
    }
};

}  // namespace

ResourceRegistry::ResourceRegistry() = default;
ResourceRegistry::~ResourceRegistry() = default;

bool ResourceRegistry::parse(const std::string& text)
{
    Reader r{text, 0, std::string()};
    long counts[3] = {};
    for (long& c : counts)
        if (!r.number(c, 100000000))
            return (lastError_ = r.error), false;
    if (!r.lineEnd())
        return (lastError_ = r.error), false;
    for (long i = 0; i < counts[0]; ++i) {
        std::string name, file;
        if (!r.name(name) || !r.blank() || !r.name(file) || !r.lineEnd())
            return (lastError_ = r.error), false;
        descFiles_[name] = file;
    }
    for (int set = 0; set < 2; ++set) {
        for (long i = 0; i < counts[set + 1]; ++i) {
            std::string name;
            if (!r.name(name) || !r.lineEnd())
                return (lastError_ = r.error), false;
            (set == 0 ? importedNames_ : localNames_).insert(name);
        }
    }
    r.skipSpace();
    if (r.pos != text.size())
        return (lastError_ = "offset " + std::to_string(r.pos) + ": text after the last entry"), false;
    return true;
}

bool ResourceRegistry::load(const std::string& pathIn)
{
    lastError_.clear();
    const std::string path = pathIn.empty() ? LibraryFolders::folder("resourceMag") + "resourceMag.txt" : pathIn;
    std::string text;
    std::string why;
    if (!readWholeFile(path, text, &why)) {
        lastError_ = path + ": cannot be read (" + why + ")";
        if (fileIsMissing(path)) {
            // The first save creates it, so nothing added in this run is lost.
            registryPath_ = path;
            writeBlocked_ = false;
        } else {
            writeBlocked_ = true;
        }
        showLibraryMessage(kMissingMessage, "提示");
        return false;
    }
    registryPath_ = path;
    writeBlocked_ = false;
    if (!parse(text)) {
        lastError_ = path + ": " + lastError_;
        writeBlocked_ = true;
        showLibraryMessage(kMissingMessage, "提示");
        return false;
    }
    return true;
}

std::string ResourceRegistry::serialize() const
{
    std::string out = std::to_string(descFiles_.size()) + " " + std::to_string(importedNames_.size()) + " " +
                      std::to_string(localNames_.size()) + "\r\n";
    for (const auto& d : descFiles_)
        out += std::to_string(d.first.size()) + " " + d.first + " " + std::to_string(d.second.size()) + " " +
               d.second + "\r\n";
    for (const auto* set : {&importedNames_, &localNames_})
        for (const auto& n : *set)
            out += std::to_string(n.size()) + " " + n + "\r\n";
    return out;
}

bool ResourceRegistry::save(const std::string& pathIn)
{
    const std::string path = pathIn.empty() ? registryPath_ : pathIn;
    if (path.empty() || (pathIn.empty() && writeBlocked_))
        return false;
    std::string error;
    return win::writeFileAtomically(path, serialize(), error);
}

std::string ResourceRegistry::getDescFile(const std::string& name) const
{
    auto it = descFiles_.find(name);
    return it == descFiles_.end() ? std::string() : it->second;
}

bool ResourceRegistry::hasResource(const std::string& name) const
{
    return importedNames_.count(name) || localNames_.count(name) || descFiles_.count(name);
}

std::shared_ptr<ModelObjectProperty> ResourceRegistry::getResourceProperty(const std::string& name)
{
    auto cached = propertyCache_.find(name);
    if (cached != propertyCache_.end())
        return cached->second;
    const std::string desc = getDescFile(name);
    if (desc.empty())
        return nullptr;
    auto object = ModelObjectProperty::create(desc, [this](const std::string& n) { return getDescFile(n); });
    propertyCache_[name] = object;
    return object;
}

bool ResourceRegistry::addName(std::set<std::string>& set, const std::string& name, bool force)
{
    if (!storable(name))
        return false;
    const bool known = set.count(name) != 0;
    if (known && !force)
        return false;
    set.insert(name);
    return commit();
}

bool ResourceRegistry::addImportedName(const std::string& name, bool force)
{
    return addName(importedNames_, name, force);
}

bool ResourceRegistry::addLocalName(const std::string& name, bool force)
{
    return addName(localNames_, name, force);
}

bool ResourceRegistry::registerIn(std::set<std::string>& set, const std::string& descFile, const std::string& name)
{
    if (!FolderRelation::canStoreName(name) || !storable(descFile))
        return false;
    descFiles_[name] = descFile;
    propertyCache_[name] = ModelObjectProperty::create(descFile, [this](const std::string& n) { return getDescFile(n); });
    set.insert(name);
    set.insert(descFile);
    return commit();
}

bool ResourceRegistry::registerImported(const std::string& descFile, const std::string& name)
{
    return registerIn(importedNames_, descFile, name);
}

bool ResourceRegistry::registerLocal(const std::string& descFile, const std::string& name)
{
    return registerIn(localNames_, descFile, name);
}

void ResourceRegistry::forget(const std::string& name)
{
    auto desc = descFiles_.find(name);
    if (desc != descFiles_.end()) {
        localNames_.erase(desc->second);
        importedNames_.erase(desc->second);
        descFiles_.erase(desc);
    }
    propertyCache_.erase(name);
    localNames_.erase(name);
    importedNames_.erase(name);
    commit();
}

std::string ResourceRegistry::makeUniqueName(const std::string& prefix) const
{
    return UniqueNameGenerator::instance().make(prefix, [this](const std::string& n) { return hasResource(n); });
}

bool ResourceRegistry::commit()
{
    return deferredSave_.changed([this] { return save(); });
}

bool ResourceRegistry::endBatch()
{
    return deferredSave_.end([this] { return save(); });
}
