#pragma once
#include "resource_library/DeferredSave.h"
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ModelObjectProperty;

// Every resource name the library knows and the description file of each,
// kept in resourceMag.txt:
//   "%d %d %d" CR LF          descFiles, importedNames, localNames counts
//   "%d %s %d %s" CR LF       per descFiles entry: length, name, length, file
//   "%d %s" CR LF             per name of importedNames, then of localNames
// Names are taken by length, so they may hold blanks; entries are in
// ascending byte order. A reader also accepts bare LF line ends.
//
// The program and library_add may change one registry at once: a save
// (MergedSave) locks the file's folder, reads the file again, applies this
// registry's changes since its last save on top of what it finds (so entries
// another process saved meanwhile stay) and replaces the file; this registry
// then holds the merged entries. A save that cannot take the lock in time
// fails and keeps its changes for the next one.
class ResourceRegistry {
public:
    static constexpr std::size_t kMaxNameLength = 999;
    static constexpr const char* kMissingMessage = "资源配置出现问题，建议关闭程序！";

    ResourceRegistry();
    ~ResourceRegistry();
    ResourceRegistry(const ResourceRegistry&) = delete;
    ResourceRegistry& operator=(const ResourceRegistry&) = delete;

    // Reads the registry; an empty path means the folder table's
    // "resourceMag" folder and "resourceMag.txt". A missing file shows the
    // message and returns false, and the first save creates it. A file that
    // exists but cannot be read whole keeps what was read, shows the message,
    // returns false and is never overwritten by this registry.
    bool load(const std::string& path);
    // Writes the whole registry through a temporary file (to the loaded file
    // when path is empty, merged as above; a loaded file that can no longer be
    // read whole is replaced by this registry's entries). False when nothing
    // could be written.
    bool save(const std::string& path = std::string());

    std::string getDescFile(const std::string& name) const;
    bool hasResource(const std::string& name) const;
    // The cached description object, made on first request when the name has
    // a description file; a failed read is cached as null too.
    std::shared_ptr<ModelObjectProperty> getResourceProperty(const std::string& name);

    // False when the name is known and force is off, when it cannot be
    // stored, or when the save fails.
    bool addImportedName(const std::string& name, bool force);
    bool addLocalName(const std::string& name, bool force);

    // Records the description of a resource, replaces its cached object, puts
    // name and description into the set and saves once. False when the name
    // cannot be filed in the folder tree or the save fails.
    bool registerImported(const std::string& descFile, const std::string& name);
    bool registerLocal(const std::string& descFile, const std::string& name);

    // Drops a name from every set with its description and cached object,
    // and saves (an add that failed after registering takes it back).
    void forget(const std::string& name);

    // A name no resource has and this process never handed out.
    std::string makeUniqueName(const std::string& prefix) const;

    // While a batch is open, changes are saved once, when it ends; endBatch
    // reports whether that save succeeded.
    void beginBatch() { deferredSave_.begin(); }
    bool endBatch();

    const std::string& registryPath() const { return registryPath_; }
    const std::string& lastError() const { return lastError_; }
    const std::map<std::string, std::string>& descFiles() const { return entries_.descFiles; }
    const std::set<std::string>& importedNames() const { return entries_.importedNames; }
    const std::set<std::string>& localNames() const { return entries_.localNames; }

    std::string serialize() const;

private:
    // One change since the last save, applied to this registry at once and
    // again to the file's entries when it is saved.
    struct Change {
        enum Kind { AddImported, AddLocal, Describe, Forget } kind;
        std::string name;
        std::string file; // Describe: the description file
    };
    struct Entries {
        std::map<std::string, std::string> descFiles;
        std::set<std::string> importedNames;
        std::set<std::string> localNames;
    };
    static void apply(const Change& change, Entries& entries);
    static std::string serialize(const Entries& entries);
    void change(Change change);
    bool saveMerged();
    bool addName(Change::Kind kind, const std::string& name, bool force);
    bool registerIn(Change::Kind kind, const std::string& descFile, const std::string& name);
    bool parse(const std::string& text, Entries& entries);

    Entries entries_;
    std::vector<Change> pending_;
    std::map<std::string, std::shared_ptr<ModelObjectProperty>> propertyCache_;
    std::string registryPath_;
    std::string lastError_;
    bool writeBlocked_ = false;
    DeferredSave deferredSave_;
    bool commit();
};
