/*
 * Keeps the folder table: records of type name, id and folder are parsed from a bounded in-memory
 * copy of a table file into three maps, keyed by id and by lowercased name. After Init the getters
 * only look up, and folder paths are joined to the base folder set by the two-argument Init.
 */
#include "folders/folderMag.h"

#include "platform/win/RegularFile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <glob.h>
#include <unistd.h>

namespace {

std::string lowerAscii(std::string s)
{
    // Only A–Z change; bytes outside ASCII pass through, so UTF-8 names keep their case.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void skipWhite(FILE* f)
{
    int c;
    // Leaves the stream on the first non-space byte, or at end of file.
    while ((c = std::getc(f)) != EOF && std::isspace(c))
        ;
    if (c != EOF)
        std::ungetc(c, f);
}

// A decimal integer after optional white space, like "%d", but refusing
// values out of range instead of overflowing.
bool readInt(FILE* f, int& value)
{
    skipWhite(f);
    int c = std::getc(f);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::getc(f);
    }
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF)
            std::ungetc(c, f);
        return false;
    }
    long long v = 0;
    while (c != EOF && std::isdigit(c)) {
        v = v * 10 + (c - '0');
        // The bound is one past INT_MAX so "-2147483648" reaches 2147483648 and negates to
        // INT_MIN, while "2147483648" passes here and is refused below; longer digit runs stop
        // early instead of overflowing.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
        c = std::getc(f);
    }
    if (c != EOF)
        std::ungetc(c, f);
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A length followed by exactly that many characters, taken as they stand.
bool readText(FILE* f, std::string& text)
{
    int length = 0;
    // The length must lie in 0 to 500; e.g. "3 abc" gives "abc".
    if (!readInt(f, length) || length < 0 || static_cast<std::size_t>(length) > folderMag::maxTextLength)
        return false;
    // White space between the length and the text is skipped, so the text itself cannot start with
    // a blank.
    skipWhite(f);
    text.clear();
    for (int i = 0; i < length; ++i) {
        int c = std::getc(f);
        if (c == EOF)
            return false;
        text += static_cast<char>(c);
    }
    return true;
}

std::string currentFolder()
{
    char buf[4096];
    // Used only for the diagnostic print; a path over 4095 bytes prints as "".
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Windows wild cards: '*' and '?' only; every other glob character is literal.
std::string globPattern(const std::string& path)
{
    std::string out;
    for (char c : path) {
        // '[' , ']' and '\' are escaped so glob treats them as literals and only '*' and '?' stay
        // wild.
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

folderMag& folderMag::Instance()
{
    // The object is never destroyed, so it stays usable during process exit.
    static folderMag* instance = new folderMag;
    return *instance;
}

std::string folderMag::getGfolderFile(const std::string& folder) const
{
    // With base "." and folder "a" this gives "./a"; with base "/x/" it gives "/x/a".
    if (mBase.empty())
        return folder;
    if (mBase.back() == '/')
        return mBase + folder;
    return mBase + "/" + folder;
}

void folderMag::Init(const std::string& base, const std::string& file)
{
    mBase = base;
    readFile(getGfolderFile(file));
}

void folderMag::Init()
{
    // mBase is left unchanged, so later joins still use the earlier base.
    readFile("folderMag.dat");
}

void folderMag::readFile(const std::string& path)
{
    std::printf("folderMag Init():%s\n", path.c_str());
    std::printf("Directory:%s\n", currentFolder().c_str());
    // Only a regular file is read, whole and bounded; the records are then
    // parsed from memory.
    constexpr std::uintmax_t kMaxTableBytes = std::uintmax_t(16) << 20;
    std::string text;
    std::string why;
    if (!win::readWholeFile(path, text, why, kMaxTableBytes)) {
        std::printf("folderMag Init():Open file fail!\n");
        std::fflush(stdout);
        std::fprintf(stderr, "folderMag: %s\n", why.c_str());
        return;
    }
    if (text.empty())
        text = " "; // fmemopen wants at least one byte; a blank reads as no count
    FILE* f = ::fmemopen(text.data(), text.size(), "r");
    if (!f) {
        std::printf("folderMag Init():Open file fail!\n");
        std::fflush(stdout);
        return;
    }
    int count = 0;
    // A negative or unreadable count reads no records, and the table keeps its earlier contents.
    if (readInt(f, count)) {
        skipWhite(f);
        // A malformed record ends the reading; the records before it stay.
        for (int i = 0; i < count && readLine(f); ++i)
            ;
    }
    std::printf("folderMag Init():End!\n");
    std::fflush(stdout);
    std::fclose(f);
}

bool folderMag::readLine(FILE* file)
{
    std::string name, folder;
    int id = 0;
    // All three fields are read before anything is entered, so a record cut short changes no map.
    if (!readText(file, name) || !readInt(file, id) || !readText(file, folder))
        return false;
    name = lowerAscii(name);
    // The maps are replaced independently: a later record reusing a name with a new id leaves the
    // old id's entry in mFoldersById.
    mFoldersById[id] = folder;
    mFoldersByName[name] = folder;
    mIdsByName[name] = id;
    return true;
}

std::string folderMag::getFolder(int id) const
{
    auto it = mFoldersById.find(id);
    return it == mFoldersById.end() ? std::string() : it->second;
}

std::string folderMag::getFolder(const std::string& name) const
{
    auto it = mFoldersByName.find(lowerAscii(name));
    return it == mFoldersByName.end() ? std::string() : it->second;
}

int folderMag::getResourceType(std::string name) const
{
    auto it = mIdsByName.find(lowerAscii(name));
    return it == mIdsByName.end() ? 0 : it->second;
}

std::string folderMag::getFolderAndName(const std::string& name, const std::string& type) const
{
    // Folder and name are joined directly with no separator, e.g. "mesh/" + "chair.mesh"; an
    // unknown type gives just the name.
    const std::string path = getFolder(type) + name;
    if (path.empty())
        return std::string();
    const std::string probe = (path[0] == '/') ? path : getGfolderFile(path);
    glob_t found{};
    // GLOB_PERIOD lets wild cards match a leading dot; the returned path keeps no base prefix.
    const int rc = glob(globPattern(probe).c_str(), GLOB_NOSORT | GLOB_PERIOD, nullptr, &found);
    const bool exists = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    return exists ? path : std::string();
}

std::map<int, std::string> folderMag::getFolderPaths() const
{
    std::map<int, std::string> paths;
    for (const auto& kv : mFoldersById)
        paths[kv.first] = getGfolderFile(kv.second);
    return paths;
}
