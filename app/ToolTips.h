#pragma once

#include <array>
#include <istream>
#include <string>

// The tool bar's tips ("tips.dat"): entries of a tip index and a line count,
// then that many lines (the first is the tip, the others follow it after a
// line break). Index i belongs to button i + 1; index 20 is read and not
// used. Reading ends at the entry with index -1, at the end of the file or
// at text that is no entry. An entry whose index lies outside 0 to 20 is
// skipped with its lines; one with a negative or absurd line count is skipped
// without them.
class ToolTips
{
public:
    static constexpr int kTips = 21;
    static constexpr int kMaxLines = 64;

    void parse(std::istream& in);
    // Reads the file; false when it cannot be opened (the tips stay empty).
    bool load(const std::string& path);

    // The tip of index i, "" when none.
    const std::string& tip(int index) const;

private:
    std::array<std::string, kTips> tips_;
};
