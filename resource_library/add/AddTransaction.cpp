/*
 * Tracks the files an add writes under fresh names and removes them again unless the add commits.
 * fresh() draws names from mag_ until one collides with no file in the given folders, then notes
 * each folder and name pair in the on-disk record and in files_. Any record write that fails
 * latches recorded_ to false. The destructor of an uncommitted add makes the registry forget the
 * noted names in one batch, then deletes every file whose name begins with a noted name.
 * clearDebris() recovers the records of killed adds and sweeps stale temporary files, and step()
 * forwards progress to a single process-wide hook.
 */
#include "resource_library/add/AddTransaction.h"

#include "platform/win/TempFiles.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ResourceMag.h"

#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Keeps the trailing slash: "a/b/reg.xml" gives "a/b/". A path without a slash gives "", which the
// folder listings read as the current directory.
std::string folderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Every folder an add of any kind writes into: a record names files in them
// only, whichever kind of add left it.
std::vector<std::string> contentFolders()
{
    // A type that the folder table does not name yields an empty folder and is skipped.
    std::vector<std::string> folders;
    for (const char* type : {"resourcexml", "Mesh", "script", "res", "texture", "smallpic", "pic", "2dfile", "scene",
                             "renderdesc"}) {
        const std::string folder = LibraryFolders::folder(type);
        if (!folder.empty())
            folders.push_back(folder);
    }
    return folders;
}

} // namespace

AddTransaction::~AddTransaction()
{
    // The roll-back runs before the record is closed, so a kill during the roll-back leaves the
    // record behind for the next add.
    if (!committed_)
        rollback();
    journal_.close();
}

bool AddTransaction::open(const std::string& journalFolder, std::string& error)
{
    return journal_.open(journalFolder, error);
}

std::string AddTransaction::fresh(const std::vector<std::string>& folders, const std::string& ext)
{
    if (folders.empty())
        return std::string();
    std::string name;
    bool taken = true;
    // Example: with folders {Mesh, resourcexml} and ext ".mesh", a name "U" is refused if "U.mesh"
    // exists in Mesh or if any file in either folder begins with "U", such as "U_desc.xml".
    while (taken) {
        name = mag_.makeMachineUniqueName();
        taken = exists(folders.front() + name + ext);
        for (const std::string& folder : folders)
            taken = taken || begunWith(folder, name);
    }
    // The name is returned only if every folder was noted; the first failure yields "".
    for (const std::string& folder : folders)
        if (!also(folder, name))
            return std::string();
    return name;
}

bool AddTransaction::also(const std::string& folder, const std::string& name)
{
    // Once one note fails, recorded_ stays false and the journal is not called again. Every later
    // also() or resource() then returns false.
    recorded_ = recorded_ && journal_.noteFiles(folder, name);
    // files_ holds only the pairs the record took, so a roll-back deletes only what a recovery
    // could also find.
    if (recorded_)
        files_.insert({folder, name});
    return recorded_;
}

bool AddTransaction::resource(const std::string& name)
{
    recorded_ = recorded_ && journal_.noteResource(name);
    return recorded_;
}

// Whether a file of `folder` begins with `name`; each folder is listed once per add.
bool AddTransaction::begunWith(const std::string& folder, const std::string& name)
{
    // Each folder is read once and cached for the life of the transaction. Files written into it
    // later in the add are not in the cache.
    auto listed = listings_.find(folder);
    if (listed == listings_.end()) {
        std::set<std::string> files;
        // An unreadable folder caches an empty set, so no name is taken there.
        if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                files.insert(entry->d_name);
            ::closedir(dir);
        }
        listed = listings_.emplace(folder, std::move(files)).first;
    }
    // In a sorted set, only the first entry not less than `name` can begin with it. Example: name
    // "ab" in {"aa","abc","b"} finds "abc", a match.
    const auto next = listed->second.lower_bound(name);
    return next != listed->second.end() && next->compare(0, name.size(), name) == 0;
}

// Files (and frames or faces of textures) written under a fresh name.
void AddTransaction::rollback()
{
    // One batch, so the registry saves its changes once.
    if (!registered_.empty()) {
        mag_.registry().beginBatch();
        for (const std::string& name : registered_)
            mag_.registry().forget(name);
        mag_.registry().endBatch();
    }
    // Paths are collected first and removed afterwards, so no folder is changed while it is being
    // read.
    std::vector<std::string> doomed;
    for (const auto& [folder, name] : files_) {
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string file = entry->d_name;
            // The prefix match also catches files derived from the name, such as "U_0.png" or
            // "U_fr.png".
            if (file.compare(0, name.size(), name) == 0)
                doomed.push_back(folder + file);
        }
        ::closedir(dir);
    }
    // Failed removals are ignored.
    for (const std::string& path : doomed)
        std::remove(path.c_str());
}

namespace LibraryWrite {

void clearDebris(ResourceMag& mag, const std::string& journalFolder, const std::function<void(const std::string&)>& log)
{
    std::vector<std::string> folders = contentFolders();
    const std::string registryPath = mag.registry().registryPath();
    ResourceRegistry onDisk;
    // A registry path that is empty or has no file counts as known, with nothing registered on
    // disk. Only a file that exists but does not load skips the recovery.
    const bool diskKnown = registryPath.empty() || !exists(registryPath) || onDisk.load(registryPath);
    if (diskKnown) {
        auto registered = [&](const std::string& name) {
            return mag.registry().hasResource(name) || onDisk.hasResource(name);
        };
        // A file counts as registered when either the in-memory registry or the one loaded from
        // disk names it.
        for (const AddJournal::Outcome& o : AddJournal::recover(journalFolder, folders, registered)) {
            log("an earlier add was cut short (record " + o.journal + ", resource " +
                (o.resource.empty() ? std::string("not named yet") : o.resource) + ")");
            for (const std::string& f : o.removed)
                log("removed " + f + ", never registered");
            for (const std::string& f : o.kept)
                log("kept " + f + ", registered");
        }
    }
    // Temporary files are swept in the registry's folder and the relation tree's folder as well.
    // `swept` makes sure a folder that appears twice is visited once.
    folders.push_back(folderPart(registryPath));
    folders.push_back(folderPart(mag.folders().relationPath()));
    std::set<std::string> swept;
    for (const std::string& folder : folders)
        if (swept.insert(folder).second)
            for (const std::string& f : win::removeStaleTempFiles(folder))
                log("removed " + f + ", a temporary file whose writer has ended");
}

namespace {

// A function-local static, so the single hook exists before its first use.
StepHook& hook()
{
    static StepHook h;
    return h;
}

} // namespace

void setStepHook(StepHook h)
{
    hook() = std::move(h);
}

void step(const char* name)
{
    // With no hook set, steps are ignored.
    if (hook())
        hook()(name);
}

} // namespace LibraryWrite
