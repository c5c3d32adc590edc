/*
 * Names temporary files after the process that writes them and later removes those whose writer is
 * gone. A WriterTag combines the kernel boot id, the pid namespace inode, the pid and the process
 * start time, all read from /proc. tempPatternBeside puts its text form into each temporary file
 * name. removeStaleTempFiles scans a folder and recovers each tag through writerOfName and
 * WriterTag::parse. It deletes a file only when ended() reports that its writer no longer runs.
 * The boot tag and namespace are computed once per process and cached.
 */
#include "platform/win/TempFiles.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

namespace win {

namespace {

std::string readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    // A missing or unreadable file gives an empty line.
    std::getline(in, line);
    return line;
}

std::string bootTag()
{
    static const std::string tag = [] {
        std::string id = readFirstLine("/proc/sys/kernel/random/boot_id");
        std::string hex;
        for (char c : id)
            if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 8)
                hex += c;
        // Takes the first eight hex digits of the boot id and skips the dashes; if fewer are
        // found, the tag is eight '0' characters.
        return hex.size() == 8 ? hex : std::string("00000000");
    }();
    return tag;
}

unsigned long long pidSpace()
{
    static const unsigned long long space = [] {
        char link[64] = {};
        // The buffer is zero-filled and its last byte is held back, so the link text is always
        // NUL-terminated for strchr; an unreadable link gives 0.
        const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
        // "pid:[4026531836]"
        const char* open = n > 0 ? std::strchr(link, '[') : nullptr;
        return open ? std::strtoull(open + 1, nullptr, 10) : 0ull;
    }();
    return space;
}

// Field 22 of /proc/PID/stat (after the command, which may hold blanks and
// parentheses, hence from the last ')'); false when there is no such process.
bool startTimeOf(long pid, unsigned long long& start)
{
    const std::string stat = readFirstLine("/proc/" + std::to_string(pid) + "/stat");
    // The search starts from the last ')' because the command name may itself hold ')' or blanks.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After the command come the state (field 3) and on to the start time (field 22).
    for (int i = 3; i < 22; ++i)
        if (!(fields >> field))
            return false;
    // The loop consumed fields 3 to 21, so this read is field 22; failing to parse it gives false.
    return static_cast<bool>(fields >> start);
}

bool allDigits(const std::string& s)
{
    // Twenty digits is the longest an unsigned long long can print; longer text is rejected before
    // strtoull.
    if (s.empty() || s.size() > 20)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string folderOf(const std::string& path, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        name = path;
        return std::string();
    }
    name = path.substr(slash + 1);
    // The folder keeps its trailing slash, so a file name can be appended directly: "/a/b.txt"
    // gives "/a/" and name "b.txt"; a bare name gives an empty folder.
    return path.substr(0, slash + 1);
}

} // namespace

WriterTag WriterTag::self()
{
    WriterTag tag;
    tag.boot = bootTag();
    tag.space = pidSpace();
    tag.pid = static_cast<long>(::getpid());
    if (!startTimeOf(tag.pid, tag.start))
        tag.start = 0;
    return tag;
}

std::string WriterTag::text() const
{
    return boot + "." + std::to_string(space) + "." + std::to_string(pid) + "." + std::to_string(start);
}

bool WriterTag::parse(const std::string& text, WriterTag& tag)
{
    const std::size_t a = text.find('.');
    const std::size_t b = a == std::string::npos ? a : text.find('.', a + 1);
    const std::size_t c = b == std::string::npos ? b : text.find('.', b + 1);
    // Requires three dots and an eight-character boot part, whose characters are not checked. For
    // example, "1a2b3c4d.7.42.900" gives space 7, pid 42 and start 900.
    if (c == std::string::npos || a != 8)
        return false;
    const std::string space = text.substr(a + 1, b - a - 1);
    const std::string pid = text.substr(b + 1, c - b - 1);
    const std::string start = text.substr(c + 1);
    // A limit of nine pid digits keeps the value within a long.
    if (!allDigits(space) || !allDigits(pid) || !allDigits(start) || pid.size() > 9)
        return false;
    tag.boot = text.substr(0, a);
    tag.space = std::strtoull(space.c_str(), nullptr, 10);
    tag.pid = std::strtol(pid.c_str(), nullptr, 10);
    tag.start = std::strtoull(start.c_str(), nullptr, 10);
    return true;
}

bool WriterTag::ended() const
{
    // A different boot means every process of that boot is gone.
    if (boot != bootTag())
        return true;
    if (space != pidSpace())
        return false; // its processes are not ours to look up
    unsigned long long now = 0;
    // In the same namespace, the writer is gone when the pid is invalid, no such process exists,
    // or the pid now belongs to a process started at another time.
    return pid <= 0 || !startTimeOf(pid, now) || now != start;
}

bool writerOfName(const std::string& fileName, const std::string& prefix, WriterTag& tag)
{
    if (fileName.compare(0, prefix.size(), prefix) != 0)
        return false;
    // BOOT.SPACE.PID.START then '.': the fourth '.' after the prefix ends the tag.
    std::size_t end = prefix.size();
    for (int dots = 0; dots < 4; ++dots) {
        // The first search starts at the prefix end, and later ones start one past the previous
        // dot, so dots inside the target name never count. For example, prefix +
        // "1a2b3c4d.7.42.900.log.txt.Ab12Cd" stops at the dot after 900.
        end = fileName.find('.', end + (dots == 0 ? 0 : 1));
        if (end == std::string::npos)
            return false;
    }
    return WriterTag::parse(fileName.substr(prefix.size(), end - prefix.size()), tag);
}

std::string tempPatternBeside(const std::string& target)
{
    std::string name;
    const std::string folder = folderOf(target, name);
    // The target's name is there for a reader of the folder; a long one is cut
    // so that the whole stays a legal file name.
    if (name.size() > 120)
        name.resize(120);
    // The '.' right after the tag is the fourth dot that writerOfName looks for; mkstemp replaces
    // the trailing XXXXXX.
    return folder + kTempPrefix + WriterTag::self().text() + "." + name + ".XXXXXX";
}

std::vector<std::string> removeStaleTempFiles(const std::string& folder)
{
    std::vector<std::string> removed;
    // An empty folder means the current folder, and the returned paths then have no folder part.
    const std::string dirPath = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir)
        return removed;
    // Names are collected first and deleted only after closedir, so the folder is not changed
    // while readdir walks it.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        WriterTag tag;
        if (writerOfName(entry->d_name, kTempPrefix, tag) && tag.ended())
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : stale)
        if (::unlink((base + name).c_str()) == 0)
            removed.push_back(base + name);
    return removed;
}

} // namespace win
