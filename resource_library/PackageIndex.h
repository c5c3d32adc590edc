#pragma once
#include "resource_library/ResourceFileEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// The index of a package, before compression: text with CR LF line ends
//   count                          entries, markers included
//   name                           per entry
//   folderId " " bodyLength        (0 for a marker or a reference)
// A reader accepts bare LF line ends and strips a trailing CR from a name.
// The package is untrusted input: parse() checks every rule that keeps the
// reader inside the library's folders and inside the file.
class PackageIndex {
public:
    struct Entry {
        ResourceFileEntry file;
        std::uint32_t length = 0;
    };

    static constexpr std::size_t kMaxNameLength = 299;

    static std::string encode(const std::vector<Entry>& entries);
    // Parses the text and checks its structure: names plain file names,
    // markers and references with length 0, markers followed by their
    // resource's two file entries, references (-2) only after those two,
    // folder ids -2, -1 or not negative, nothing after the last entry.
    static bool parse(const std::string& text, std::vector<Entry>& entries, std::string& error);

    // Not empty, at most 299 bytes, no '/', '\\', ':' or control character,
    // not "." or "..".
    static bool isPlainFileName(const std::string& name);
    // Every marker is followed by two file entries, and checkReferences;
    // error names the first entry that breaks a rule.
    static bool checkGroups(const ResourceFileList& entries, std::string& error);
    // Every reference stands in a group after its first two entries.
    static bool checkReferences(const ResourceFileList& entries, std::string& error);
};
