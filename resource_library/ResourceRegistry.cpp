/*
 * Keeps the resource registry file: a first line of three counts (description entries, imported
 * names, local names), followed by that many length-prefixed entries. Each edit is applied to the
 * in-memory entries at once and queued as a pending Change. Saving to the registry's own file
 * re-reads it, applies the pending changes on top of what is there and writes the result, so edits
 * made by another program in between survive. Description objects are cached per name and dropped
 * when a save finds that their description file changed.
 */
#include "resource_library/ResourceRegistry.h"

#include "platform/win/AtomicFile.h"
#include "resource_library/FolderRelation.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/LibraryMessage.h"
#include "resource_library/MergedSave.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/UniqueNameGenerator.h"
#include "resource_library/WholeFile.h"

#include <cctype>
#include <iterator>

namespace {

bool storable(const std::string& name)
{
    // Names must be non-empty and no longer than kMaxNameLength to be written.
    return !name.empty() && name.size() <= ResourceRegistry::kMaxNameLength;
}

// A cursor over the registry text that says where it stopped.
struct Reader {
    const std::string& s;
    std::size_t pos = 0;
    std::string error;

    bool fail(const std::string& why)
    {
        // Only the first failure is kept, with the offset where reading stopped.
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
        // Reads at most 10 digits after optional white space.
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 10)
            ++pos;
        // The end of the text is reported apart from a non-digit.
        if (pos == start)
            return fail(pos == s.size() ? "file ends early" : "number expected");
        v = std::stol(s.substr(start, pos - start));
        return v <= max || fail("number too large");
    }
    // Exactly one space separates a length from its bytes.
    bool blank() { return (pos < s.size() && s[pos] == ' ' && ++pos) || fail("blank expected"); }
    bool bytes(std::size_t n, std::string& out)
    {
        // pos never passes size, so the subtraction cannot wrap.
        if (s.size() - pos < n)
            return fail("file ends inside a name");
        out = s.substr(pos, n);
        pos += n;
        return true;
    }
    bool lineEnd()
    {
        // Accepts CRLF or LF line ends.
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
        // For example, "3 abc" gives abc; the length is bounded by kMaxNameLength before any bytes
        // are taken.
        return number(n, long(ResourceRegistry::kMaxNameLength)) && blank() && bytes(std::size_t(n), out);
    }
};

}  // namespace

ResourceRegistry::ResourceRegistry() = default;
ResourceRegistry::~ResourceRegistry() = default;

bool ResourceRegistry::parse(const std::string& text, Entries& entries)
{
    Reader r{text, 0, std::string()};
    long counts[3] = {};
    // Each count is capped at 100000000.
    for (long& c : counts)
        if (!r.number(c, 100000000))
            return (lastError_ = r.error), false;
    if (!r.lineEnd())
        return (lastError_ = r.error), false;
    for (long i = 0; i < counts[0]; ++i) {
        std::string name, file;
        if (!r.name(name) || !r.blank() || !r.name(file) || !r.lineEnd())
            return (lastError_ = r.error), false;
        // A repeated name keeps the later description file; repeated set names collapse into one.
        entries.descFiles[name] = file;
    }
    for (int set = 0; set < 2; ++set) {
        for (long i = 0; i < counts[set + 1]; ++i) {
            std::string name;
            if (!r.name(name) || !r.lineEnd())
                return (lastError_ = r.error), false;
            (set == 0 ? entries.importedNames : entries.localNames).insert(name);
        }
    }
    r.skipSpace();
    // Trailing white space is allowed; anything else after the last entry fails.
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
        // Only a file that exists but cannot be read blocks saving to the default path.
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
    // Parses straight into entries_, so what was read before a failure stays in memory while
    // saving is blocked.
    if (!parse(text, entries_)) {
        lastError_ = path + ": " + lastError_;
        writeBlocked_ = true;
        showLibraryMessage(kMissingMessage, "提示");
        return false;
    }
    return true;
}

std::string ResourceRegistry::serialize(const Entries& e)
{
    // Output order follows the sorted map and sets, with CRLF line ends, in the form parse reads
    // back.
    std::string out = std::to_string(e.descFiles.size()) + " " + std::to_string(e.importedNames.size()) + " " +
                      std::to_string(e.localNames.size()) + "\r\n";
    for (const auto& d : e.descFiles)
        out += std::to_string(d.first.size()) + " " + d.first + " " + std::to_string(d.second.size()) + " " +
               d.second + "\r\n";
    for (const auto* set : {&e.importedNames, &e.localNames})
        for (const auto& n : *set)
            out += std::to_string(n.size()) + " " + n + "\r\n";
    return out;
}

std::string ResourceRegistry::serialize() const
{
    return serialize(entries_);
}

bool ResourceRegistry::save(const std::string& pathIn)
{
    const std::string path = pathIn.empty() ? registryPath_ : pathIn;
    // Default saves need a known path and are refused while blocked; an explicit path ignores the
    // block.
    if (path.empty() || (pathIn.empty() && writeBlocked_))
        return false;
    // Only the registry's own file is merged; any other path gets the current entries written
    // atomically.
    if (path == registryPath_)
        return saveMerged();
    std::string error;
    return win::writeFileAtomically(path, serialize(), error);
}

bool ResourceRegistry::saveMerged()
{
    // What another program saved since is kept, with this registry's changes
    // on top; a file that cannot be read whole (damaged from outside: every
    // save replaces it whole) gives way to this registry's entries, as before.
    Entries merged;
    // A failed parse inside the merge overwrites lastError_, so the earlier message is restored
    // after a successful save.
    const std::string keptError = lastError_;
    const auto merge = [&](const std::string* current) {
        Entries onDisk;
        // current is null when there is no readable file to merge with.
        if (current && parse(*current, onDisk)) {
            merged = std::move(onDisk);
            for (const Change& c : pending_)
                apply(c, merged);
        } else {
            merged = entries_;
        }
        return serialize(merged);
    };
    std::string error;
    const bool saved = MergedSave::save(registryPath_, merge, error);
    lastError_ = saved ? keptError : error;
    if (!saved)
        return false;
    // Descriptions another program changed or dropped are read afresh.
    for (auto it = propertyCache_.begin(); it != propertyCache_.end();) {
        const auto now = merged.descFiles.find(it->first);
        const auto before = entries_.descFiles.find(it->first);
        // A cached object stays when its description file is the same before and after, or absent
        // in both.
        const bool same = now == merged.descFiles.end() ? before == entries_.descFiles.end()
                                                        : before != entries_.descFiles.end() && before->second == now->second;
        it = same ? std::next(it) : propertyCache_.erase(it);
    }
    // The merged entries become the state, and the pending queue starts over because those changes
    // are now on disk.
    entries_ = std::move(merged);
    pending_.clear();
    return true;
}

void ResourceRegistry::apply(const Change& c, Entries& e)
{
    switch (c.kind) {
    case Change::AddImported: e.importedNames.insert(c.name); break;
    case Change::AddLocal: e.localNames.insert(c.name); break;
    case Change::Describe: e.descFiles[c.name] = c.file; break;
    case Change::Forget: {
        auto desc = e.descFiles.find(c.name);
        if (desc != e.descFiles.end()) {
            // Forget also removes the resource's description file from both sets, matching
            // registerIn, which files it beside the name.
            e.localNames.erase(desc->second);
            e.importedNames.erase(desc->second);
            e.descFiles.erase(desc);
        }
        e.localNames.erase(c.name);
        e.importedNames.erase(c.name);
        break;
    }
    }
}

void ResourceRegistry::change(Change c)
{
    apply(c, entries_);
    // Queued so saveMerged can replay it over the file's current content.
    pending_.push_back(std::move(c));
}

std::string ResourceRegistry::getDescFile(const std::string& name) const
{
    auto it = entries_.descFiles.find(name);
    return it == entries_.descFiles.end() ? std::string() : it->second;
}

bool ResourceRegistry::hasResource(const std::string& name) const
{
    return entries_.importedNames.count(name) || entries_.localNames.count(name) || entries_.descFiles.count(name);
}

std::shared_ptr<ModelObjectProperty> ResourceRegistry::getResourceProperty(const std::string& name)
{
    auto cached = propertyCache_.find(name);
    if (cached != propertyCache_.end())
        return cached->second;
    const std::string desc = getDescFile(name);
    if (desc.empty())
        return nullptr;
    // The lookup lets the object find the descriptions of the resources it uses; a name without a
    // description file is not cached.
    auto object = ModelObjectProperty::create(desc, [this](const std::string& n) { return getDescFile(n); });
    propertyCache_[name] = object;
    return object;
}

bool ResourceRegistry::addName(Change::Kind kind, const std::string& name, bool force)
{
    if (!storable(name))
        return false;
    const auto& set = kind == Change::AddImported ? entries_.importedNames : entries_.localNames;
    // An existing name is refused unless force is set, in which case the change is queued and
    // committed again.
    if (set.count(name) != 0 && !force)
        return false;
    change({kind, name, std::string()});
    return commit();
}

bool ResourceRegistry::addImportedName(const std::string& name, bool force)
{
    return addName(Change::AddImported, name, force);
}

bool ResourceRegistry::addLocalName(const std::string& name, bool force)
{
    return addName(Change::AddLocal, name, force);
}

bool ResourceRegistry::registerIn(Change::Kind kind, const std::string& descFile, const std::string& name)
{
    if (!FolderRelation::canStoreName(name) || !storable(descFile))
        return false;
    // The description entry comes first, then the cached object, then both the name and its
    // description file join the same set.
    change({Change::Describe, name, descFile});
    propertyCache_[name] = ModelObjectProperty::create(descFile, [this](const std::string& n) { return getDescFile(n); });
    change({kind, name, std::string()});
    change({kind, descFile, std::string()});
    return commit();
}

bool ResourceRegistry::registerImported(const std::string& descFile, const std::string& name)
{
    return registerIn(Change::AddImported, descFile, name);
}

bool ResourceRegistry::registerLocal(const std::string& descFile, const std::string& name)
{
    return registerIn(Change::AddLocal, descFile, name);
}

void ResourceRegistry::forget(const std::string& name)
{
    change({Change::Forget, name, std::string()});
    propertyCache_.erase(name);
    // The commit result is not reported.
    commit();
}

std::string ResourceRegistry::makeUniqueName(const std::string& prefix) const
{
    // hasResource is the generator's test for names already taken.
    return UniqueNameGenerator::instance().make(prefix, [this](const std::string& n) { return hasResource(n); });
}

bool ResourceRegistry::commit()
{
    // deferredSave_ decides when save runs; commit returns its result.
    return deferredSave_.changed([this] { return save(); });
}

bool ResourceRegistry::endBatch()
{
    return deferredSave_.end([this] { return save(); });
}
