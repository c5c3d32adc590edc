#pragma once

#include <functional>
#include <string>
#include <vector>

// The record one library add keeps while it runs, so that an add that was
// killed half-way can be cleaned up by the next one. Before a fresh name is
// handed out for a file, the record gets a line naming the folder and the
// name ("files", folder, name); once the resource's own name is known, a
// "resource" line. The files of the add are the files of each named folder
// whose names begin with the name given for that folder (a texture's frames
// and faces carry suffixes): names that no file there and no registry entry
// carried when they were handed out. A package read names each file it
// moves into the library by its exact name instead ("file", folder, name),
// and only files that did not exist before it. The record lives in the description
// folder as
//   kJournalPrefix + WriterTag + "." + random + ".journal"
// and goes when the add ends, whether it succeeded or rolled back.
class AddJournal {
public:
    static constexpr const char* kJournalPrefix = ".nestiva-add.";

    AddJournal() = default;
    ~AddJournal();
    AddJournal(const AddJournal&) = delete;
    AddJournal& operator=(const AddJournal&) = delete;

    // Starts this add's record in `folder`; false (with a reason) when it
    // cannot be written, and then the add must not go on.
    bool open(const std::string& folder, std::string& error);
    // Each line is on the disk (written, not only buffered) when these return.
    bool noteFiles(const std::string& folder, const std::string& name);
    bool noteResource(const std::string& name);
    // Exactly this file of `folder`; false for a name a record cannot hold.
    bool noteFile(const std::string& folder, const std::string& name);
    bool isOpen() const { return fd_ >= 0; }
    // Removes the record: the add has ended.
    void close();
    // Stops writing and leaves the record on the disk for the next add once
    // this process has ended (its files wait for registration no more).
    void leave();

    // What the next add did with one ended add's files.
    struct Outcome {
        std::string journal;
        std::string resource;             // "" when the add died before naming it
        std::vector<std::string> removed; // never registered
        std::vector<std::string> kept;    // registered, or of a registered resource
    };
    // For every record in `folder` whose writer has ended: removes its files
    // that were never registered (`registered` knows a library name), keeps
    // all of them when the add's resource itself was registered, and removes
    // the record. Only the `libraryFolders` (as the folder table gives them)
    // are looked into, whatever a record names. Records of adds that still
    // run are left alone.
    static std::vector<Outcome> recover(const std::string& folder, const std::vector<std::string>& libraryFolders,
                                        const std::function<bool(const std::string&)>& registered);

private:
    bool append(const std::string& line);

    int fd_ = -1;
    std::string path_;
};
