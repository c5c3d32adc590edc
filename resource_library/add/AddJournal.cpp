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
// A record names a few dozen files; anything larger is not one of ours.
constexpr std::streamsize kMaxJournalBytes = 1 << 20;
// Fresh names are long; a short one would match too many files.
constexpr std::size_t kMinFreshName = 8;

bool plainName(const std::string& name)
{
    return name.size() >= kMinFreshName && name.size() <= 255 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find('\t') == std::string::npos && name[0] != '.';
}

std::string withSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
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
};

// The record's lines; false for a file that is not a whole record of ours.
bool readRecord(const std::string& path, Record& record)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(kMaxJournalBytes) + 1, '\0');
    in.read(&text[0], kMaxJournalBytes + 1);
    if (in.gcount() > kMaxJournalBytes)
        return false;
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader)
        return false;
    // A line cut short by the kill has no line end and is passed over.
    while (std::getline(lines, line) && !lines.eof()) {
        const std::size_t tab = line.find('\t');
        const std::size_t last = line.rfind('\t');
        if (tab == std::string::npos)
            continue;
        const std::string kind = line.substr(0, tab);
        if (kind == "resource" && plainName(line.substr(tab + 1)))
            record.resource = line.substr(tab + 1);
        else if (kind == "files" && last > tab && plainName(line.substr(last + 1)))
            record.files.insert({withSlash(line.substr(tab + 1, last - tab - 1)), line.substr(last + 1)});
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
    close();
    std::string pattern = withSlash(folder) + kJournalPrefix + win::WriterTag::self().text() + ".XXXXXX" + kSuffix;
    const int fd = ::mkstemps(&pattern[0], static_cast<int>(std::strlen(kSuffix)));
    if (fd < 0) {
        error = "cannot keep the add's record in " + folder + ": " + std::strerror(errno);
        return false;
    }
    fd_ = fd;
    path_ = pattern;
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

void AddJournal::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
}

std::vector<AddJournal::Outcome> AddJournal::recover(const std::string& folder,
                                                     const std::vector<std::string>& libraryFolders,
                                                     const std::function<bool(const std::string&)>& registered)
{
    std::set<std::string> allowed;
    for (const std::string& f : libraryFolders)
        if (!f.empty())
            allowed.insert(withSlash(f));
    std::vector<Outcome> outcomes;
    const std::string base = withSlash(folder);
    for (const std::string& file : filesIn(folder)) {
        win::WriterTag writer;
        if (file.size() <= std::strlen(kSuffix) ||
            file.compare(file.size() - std::strlen(kSuffix), std::string::npos, kSuffix) != 0 ||
            !win::writerOfName(file, kJournalPrefix, writer) || !writer.ended())
            continue;
        Outcome outcome;
        outcome.journal = base + file;
        Record record;
        if (readRecord(outcome.journal, record)) {
            outcome.resource = record.resource;
            const bool resourceKept = !record.resource.empty() && registered(record.resource);
            for (const auto& [where, fresh] : record.files) {
                if (!allowed.count(where))
                    continue;
                for (const std::string& name : filesIn(where)) {
                    if (name.compare(0, fresh.size(), fresh) != 0)
                        continue;
                    if (resourceKept || registered(name))
                        outcome.kept.push_back(where + name);
                    else if (::unlink((where + name).c_str()) == 0)
                        outcome.removed.push_back(where + name);
                }
            }
        }
        ::unlink(outcome.journal.c_str());
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}
