#pragma once

#include <string>
#include <vector>

namespace collab {

/// One line of the server's resource list ("resourceList.txt", one
/// NAME TAB KIND TAB CAPTION line per stored resource).
struct ResourceListEntry {
    std::string name;
    std::string kind;
    std::string caption;
};

/// Bounds of what the client takes from the server's list.
constexpr std::size_t kMaxResourceListBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxResourceListEntries = 100000;
constexpr std::size_t kMaxResourceCaptionBytes = 1024;

/// The entries of a list's text, in order. A line without a name before its
/// first tab, or whose name is not a plain file name, is passed over; a
/// caption runs to the line's end (a CR there dropped) and is cut to
/// kMaxResourceCaptionBytes, a kind to 64 bytes. Text beyond
/// kMaxResourceListBytes or entries beyond kMaxResourceListEntries give false
/// with `why` and no entries: the list is refused whole.
bool parseResourceList(const std::string& text, std::vector<ResourceListEntry>& entries, std::string& why);

/// The same for the list file at `path`: false with `why` for a file that is
/// not a regular file, cannot be read or is larger than the bound (read no
/// further than that).
bool readResourceList(const std::string& path, std::vector<ResourceListEntry>& entries, std::string& why);

} // namespace collab
