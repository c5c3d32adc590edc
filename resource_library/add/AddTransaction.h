#pragma once

#include "resource_library/add/AddJournal.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class ResourceMag;

// One write of a resource into the library (a furniture model or picture, a
// plan or a scene saved as a sample): hands out fresh names, remembers in
// which folders files of each name may have been written, and removes them
// all again unless the add commits. The same is kept in the add's record on
// the disk (AddJournal) before any file of a name is written, so that the
// next add can finish the roll-back of an add that was killed; the record
// goes when this add ends.
class AddTransaction {
public:
    explicit AddTransaction(ResourceMag& mag) : mag_(mag) {}
    ~AddTransaction();
    AddTransaction(const AddTransaction&) = delete;
    AddTransaction& operator=(const AddTransaction&) = delete;

    // Starts the record in `journalFolder`; false (with a reason) when it
    // cannot be written, and then the add must not go on.
    bool open(const std::string& journalFolder, std::string& error);

    // A name the registry does not know, no file `name + ext` in the first
    // folder and no file in any of `folders` begins with (so that the files
    // beginning with it there are this add's), noted for all of them. Empty
    // when the record cannot take it: the add must stop, as its files would
    // not be known after a kill.
    std::string fresh(const std::vector<std::string>& folders, const std::string& ext);
    // Files beginning with `name` may be written into `folder` too.
    bool also(const std::string& folder, const std::string& name);
    // The name under which the add registers its resource.
    bool resource(const std::string& name);
    // False once a line of the record could not be written.
    bool recorded() const { return recorded_; }
    // A name the add put into the registry: taken back on a roll-back.
    void registered(const std::string& name) { registered_.push_back(name); }
    void commit() { committed_ = true; }

private:
    bool begunWith(const std::string& folder, const std::string& name);
    void rollback();

    ResourceMag& mag_;
    AddJournal journal_;
    std::set<std::pair<std::string, std::string>> files_; // folder, name
    std::map<std::string, std::set<std::string>> listings_;
    std::vector<std::string> registered_;
    bool committed_ = false;
    bool recorded_ = true;
};

namespace LibraryWrite {

// Before an add writes anything: the adds that were cut short (their writer
// has ended) are rolled back from their records in `journalFolder`, and the
// temporary files whose writer has ended are removed from the library's
// content folders and the folders of its registry and folder tree, each named
// through `log`. A file is removed only when neither this library's registry
// nor the one on the disk (another program may have registered since this one
// read it) names it or the resource of its add. When the registry on the disk
// cannot be read whole, nothing is judged and the records wait for a later add.
void clearDebris(ResourceMag& mag, const std::string& journalFolder, const std::function<void(const std::string&)>& log);

// Called with the name of each step an add has finished; tests stop an add there.
using StepHook = std::function<void(const char* step)>;
void setStepHook(StepHook hook);
void step(const char* name);

} // namespace LibraryWrite
