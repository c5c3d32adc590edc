/*
 * Writes add records and cleans up after them. open creates a record under a unique name and
 * writes its header; the note functions each append one tab-separated line through append; close
 * deletes the record and leave keeps it. recover is run by a later add: it lists the description
 * folder for records of ended writers and parses each with readRecord. It then deletes the
 * unregistered files each record names inside the library folders, and finally deletes the record
 * itself.
 */
#include "resource_library/add/AddJournal.h"

#include "platform/win/TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kHeader = "nestiva library add 1";
constexpr const char* kSuffix = ".journal";
// An add's record names a few dozen files, a package read's one line per file
// of the package (its index holds at most 16 MB); anything larger is not one
// of ours.
constexpr std::streamsize kMaxJournalBytes = std::streamsize(64) << 20;
// Fresh names are long; a short one would match too many files.
constexpr std::size_t kMinFreshName = 8;

// A name this short could prefix-match unrelated files in recover; refusing a leading dot also
// rules out "." and "..", which filesIn lists.
bool plainName(const std::string& name)
{
    return name.size() >= kMinFreshName && name.size() <= 255 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find('\t') == std::string::npos && name[0] != '.';
}

// A file name as a package gives it (it may begin with a dot).
bool exactName(const std::string& name)
{
    // The five-character string keeps the NUL that a plain C string would end at.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\t\n\r\0", 5)) == std::string::npos;
}

std::string withSlash(const std::string& folder)
{
    // Folders are compared as keys with a trailing slash; an empty folder stays empty and means
    // the current one.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Returns every entry, "." and ".." included, or nothing when the folder cannot be opened.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

struct Record {
    std::string resource;
    std::set<std::pair<std::string, std::string>> files; // folder, name
    std::set<std::pair<std::string, std::string>> exact; // folder, name
};

// The record's lines; false for a file that is not a whole record of ours.
bool readRecord(const std::string& path, Record& record)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;  // a FIFO in its place would hold the add up
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamsize size = in ? std::streamsize(in.tellg()) : -1;
    if (size < 0 || size > kMaxJournalBytes || !in.seekg(0))
        return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(&text[0], size);
    if (in.gcount() != size)
        return false;
    std::istringstream lines(text);
    std::string line;
    // The header must be the exact first line, so a foreign file with the journal suffix is not
    // parsed.
    if (!std::getline(lines, line) || line != kHeader)
        return false;
    // A line cut short by the kill has no line end and is passed over.
    while (std::getline(lines, line) && !lines.eof()) {
        // The folder is everything between the first and last tab, and the name follows the last,
        // so "files", "lib/tex", "Ab3xY9kQ" gives folder "lib/tex/" and name "Ab3xY9kQ". Lines
        // with one tab, unknown kinds or bad names are dropped, and a later resource line replaces
        // an earlier one.
        const std::size_t tab = line.find('\t');
        const std::size_t last = line.rfind('\t');
        if (tab == std::string::npos)
            continue;
        const std::string kind = line.substr(0, tab);
        if (kind == "resource" && plainName(line.substr(tab + 1)))
            record.resource = line.substr(tab + 1);
        else if (kind == "files" && last > tab && plainName(line.substr(last + 1)))
            record.files.insert({withSlash(line.substr(tab + 1, last - tab - 1)), line.substr(last + 1)});
        else if (kind == "file" && last > tab && exactName(line.substr(last + 1)))
            record.exact.insert({withSlash(line.substr(tab + 1, last - tab - 1)), line.substr(last + 1)});
    }
    return true;
}

} // namespace

AddJournal::~AddJournal()
{
    close();
}

bool AddJournal::open(const std::string& folder, std::string& error)
{
    // Opening again first deletes any record this object still holds.
    close();
    // mkstemps fills the six X's and keeps the suffix, creating the file exclusively so that two
    // adds never share a record.
    std::string pattern = withSlash(folder) + kJournalPrefix + win::WriterTag::self().text() + ".XXXXXX" + kSuffix;
    const int fd = ::mkstemps(&pattern[0], static_cast<int>(std::strlen(kSuffix)));
    if (fd < 0) {
        error = "cannot keep the add's record in " + folder + ": " + std::strerror(errno);
        return false;
    }
    fd_ = fd;
    path_ = pattern;
    // A record without its header would be rejected by readRecord, so it is removed at once.
    if (!append(std::string(kHeader) + "\n")) {
        error = "cannot write the add's record " + path_;
        close();
        return false;
    }
    return true;
}

bool AddJournal::append(const std::string& line)
{
    if (fd_ < 0)
        return false;
    const char* p = line.data();
    std::size_t left = line.size();
    // Partial writes are continued and EINTR is retried; a zero-byte write counts as failure, so
    // the loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AddJournal::noteFiles(const std::string& folder, const std::string& name)
{
    return append("files\t" + folder + "\t" + name + "\n");
}

bool AddJournal::noteResource(const std::string& name)
{
    return append("resource\t" + name + "\n");
}

bool AddJournal::noteFile(const std::string& folder, const std::string& name)
{
    // A tab or line end in the folder would split the line differently when it is read back.
    if (!exactName(name) || folder.find_first_of("\t\n") != std::string::npos)
        return false;
    return append("file\t" + folder + "\t" + name + "\n");
}

void AddJournal::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
}

void AddJournal::leave()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

std::vector<AddJournal::Outcome> AddJournal::recover(const std::string& folder,
                                                     const std::vector<std::string>& libraryFolders,
                                                     const std::function<bool(const std::string&)>& registered)
{
    std::set<std::string> allowed;
    // Empty folder table entries are skipped, so they never admit the current folder.
    for (const std::string& f : libraryFolders)
        if (!f.empty())
            allowed.insert(withSlash(f));
    std::vector<Outcome> outcomes;
    const std::string base = withSlash(folder);
    for (const std::string& file : filesIn(folder)) {
        win::WriterTag writer;
        // Only names ending in .journal whose writer tag parses and reports ended are taken;
        // records of running adds are skipped.
        if (file.size() <= std::strlen(kSuffix) ||
            file.compare(file.size() - std::strlen(kSuffix), std::string::npos, kSuffix) != 0 ||
            !win::writerOfName(file, kJournalPrefix, writer) || !writer.ended())
            continue;
        Outcome outcome;
        outcome.journal = base + file;
        Record record;
        // A record that readRecord rejects still gets an outcome, with empty lists, and is deleted
        // below.
        if (readRecord(outcome.journal, record)) {
            outcome.resource = record.resource;
            // When the add's resource is registered, every file the record names is kept, whatever
            // its own name.
            const bool resourceKept = !record.resource.empty() && registered(record.resource);
            for (const auto& [where, fresh] : record.files) {
                if (!allowed.count(where))
                    continue;
                for (const std::string& name : filesIn(where)) {
                    // Prefix match: a noted "Ab3xY9kQ" covers "Ab3xY9kQ_face0.dds". A file whose
                    // unlink fails appears in neither list.
                    if (name.compare(0, fresh.size(), fresh) != 0)
                        continue;
                    if (resourceKept || registered(name))
                        outcome.kept.push_back(where + name);
                    else if (::unlink((where + name).c_str()) == 0)
                        outcome.removed.push_back(where + name);
                }
            }
            for (const auto& [where, name] : record.exact) {
                struct stat st;
                // Only regular files are considered, so links and folders named in a record are
                // never removed.
                if (!allowed.count(where) || ::lstat((where + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    continue;
                if (resourceKept || registered(name))
                    outcome.kept.push_back(where + name);
                else if (::unlink((where + name).c_str()) == 0)
                    outcome.removed.push_back(where + name);
            }
        }
        ::unlink(outcome.journal.c_str());
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}
