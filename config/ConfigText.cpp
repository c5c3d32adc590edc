/*
 * Reads configuration text line by line from a whole, size-bounded file read, and trims the blanks
 * off each line.
 */
#include "config/ConfigText.h"

#include "platform/win/RegularFile.h"

#include <cstdio>

namespace ConfigText {

std::string trim(const std::string& text)
{
    static const char* const blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // An all-blank text gives "", e.g. " \t"; "  a b \r" gives "a b".
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool forEachLine(const std::string& path, const std::function<void(const std::string&)>& visit)
{
    // Configuration files are small; anything past this is not one.
    constexpr std::uintmax_t kMaxConfigBytes = std::uintmax_t(16) << 20;
    std::string text;
    std::string why;
    // Any read failure, including a file over 16 MiB, is reported on stderr with the reader's
    // reason.
    if (!win::readWholeFile(path, text, why, kMaxConfigBytes)) {
        std::fprintf(stderr, "config: %s\n", why.c_str());
        return false;
    }

    // compare on a text shorter than three bytes just differs, so short files start at 0.
    std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trim(text.substr(pos, end - pos));
        // The "//" test runs after trimming, so an indented comment is skipped too.
        if (!line.empty() && line.compare(0, 2, "//") != 0)
            visit(line);
        pos = end;
        // A CR LF pair is one break, while "\n\r" counts as two breaks and yields an empty,
        // skipped line.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return true;
}

} // namespace ConfigText
