/*
 * Writes the package index as text and reads it back, checking that the result describes a
 * well-formed package. parse reads lines through Lines, which accepts LF or CR LF, and checks each
 * number with parseNumber and each name with isPlainFileName. Only after all entries are read does
 * it check grouping through checkGroups, which ends in checkReferences. Every failed check sets
 * error and returns false; entries then keeps whatever was parsed before the failure.
 */
#include "resource_library/PackageIndex.h"

#include <cctype>
#include <cstdint>

std::string PackageIndex::encode(const std::vector<Entry>& entries)
{
    std::string out = std::to_string(entries.size()) + "\r\n";
    // An entry without a body is written with length 0, whatever its length field holds, so parse
    // accepts the written index.
    for (const auto& e : entries)
        out += e.file.name + "\r\n" + std::to_string(e.file.folderId) + " " +
               std::to_string(e.file.hasBody() ? e.length : 0) + "\r\n";
    return out;
}

bool PackageIndex::isPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

bool PackageIndex::checkGroups(const ResourceFileList& entries, std::string& error)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isMarker())
            continue;
        // A marker at i needs bodies at i+1 and i+2; with 5 entries, a marker at index 3 fails
        // because 3+2 >= 5.
        if (i + 2 >= entries.size() || !entries[i + 1].hasBody() || !entries[i + 2].hasBody()) {
            error = "entry " + std::to_string(i) + ": group marker without name and description";
            return false;
        }
    }
    return checkReferences(entries, error);
}

bool PackageIndex::checkReferences(const ResourceFileList& entries, std::string& error)
{
    // Where the current group's references may begin (none before a marker).
    std::size_t referencesFrom = entries.size() + 1;
    // The start value entries.size()+1 is larger than every index, so a reference before the first
    // marker fails; a marker at i allows references from i+3 onward, after its two files.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isMarker())
            referencesFrom = i + 3;
        else if (entries[i].isReference() && i < referencesFrom) {
            error = "entry " + std::to_string(i) + ": reference outside a group's files";
            return false;
        }
    }
    return true;
}

namespace {

// A cursor over the text; pos moves one past each '\n'.
struct Lines {
    const std::string& text;
    std::size_t pos = 0;

    // The next line without its line end; false at the end of the text.
    bool next(std::string& line)
    {
        if (pos >= text.size())
            return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        line = text.substr(pos, end - pos);
        // For a last line without '\n', pos becomes size+1, which still ends next().
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
};

// A decimal number, optionally negative, with nothing else around it.
bool parseNumber(const std::string& s, long long& v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    // Ten digits at most keep v inside long long; callers check the range, so 9999999999 is
    // refused there as larger than INT32_MAX.
    if (i == s.size() || s.size() - i > 10)
        return false;
    v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative)
        v = -v;
    return true;
}

}  // namespace

bool PackageIndex::parse(const std::string& text, std::vector<Entry>& entries, std::string& error)
{
    entries.clear();
    Lines lines{text, 0};
    std::string line;
    long long count = 0;
    if (!lines.next(line) || !parseNumber(line, count) || count < 0) {
        error = "index: bad entry count";
        return false;
    }
    // Each entry takes at least 4 bytes of text ("x\n-1 0\n" is more), so a
    // count beyond that cannot be held by the text.
    if (static_cast<unsigned long long>(count) > text.size() / 4) {
        error = "index: entry count larger than the index holds";
        return false;
    }
    for (long long i = 0; i < count; ++i) {
        Entry e;
        std::string numbers;
        if (!lines.next(e.file.name) || !lines.next(numbers)) {
            error = "index: entry " + std::to_string(i) + " missing";
            return false;
        }
        // The numbers line splits at its first blank: "3 12" gives id 3 and length 12, while "3
        // 12" fails because the second part begins with a blank.
        const std::size_t blank = numbers.find(' ');
        long long id = 0, length = 0;
        if (blank == std::string::npos || !parseNumber(numbers.substr(0, blank), id) ||
            !parseNumber(numbers.substr(blank + 1), length) || id > INT32_MAX || length < 0 ||
            length > INT32_MAX || id < ResourceFileEntry::kReference) {
            error = "index: entry " + std::to_string(i) + ": bad folder id or length";
            return false;
        }
        e.file.folderId = static_cast<int>(id);
        e.length = static_cast<std::uint32_t>(length);
        if (!isPlainFileName(e.file.name)) {
            error = "index: entry " + std::to_string(i) + ": not a plain file name";
            return false;
        }
        // The reader skips entries without a body and reads no bytes for them, so their length
        // must be 0.
        if (!e.file.hasBody() && e.length != 0) {
            error = "index: entry " + std::to_string(i) + (e.file.isMarker() ? ": group marker" : ": reference") +
                    " with a body";
            return false;
        }
        entries.push_back(std::move(e));
    }
    // Only whitespace, such as a final CR LF, may follow the last entry.
    while (lines.pos < text.size()) {
        if (!std::isspace(static_cast<unsigned char>(text[lines.pos]))) {
            error = "index: text after the last entry";
            return false;
        }
        ++lines.pos;
    }
    // checkGroups needs only the file entries, so the lengths are left out of this copy.
    ResourceFileList files;
    for (const auto& e : entries)
        files.push_back(e.file);
    return checkGroups(files, error);
}
