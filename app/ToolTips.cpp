/*
 * Reads the tips file into a fixed array of 21 strings. load reads the whole file, up to 16 MiB,
 * and hands a stream over it to parse. tip then looks entries up by index.
 */
#include "app/ToolTips.h"

#include "platform/win/RegularFile.h"

#include <cstdio>
#include <sstream>

void ToolTips::parse(std::istream& in)
{
    for (;;) {
        int index = 0;
        long count = 0;
        // A missing or non-numeric header ends reading, and so does text left unread after a
        // skipped count.
        if (!(in >> index >> count))
            return;
        if (index == -1)
            return;
        in >> std::ws;
        // The lines of an entry with a bad count are not consumed, so the next pass reads them as
        // a header.
        if (count < 0 || count > kMaxLines)
            continue;
        std::string text;
        for (long i = 0; i < count; ++i) {
            std::string line;
            if (!std::getline(in, line))
                break;
            // Drops the carriage return of files with CRLF line ends.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (i > 0)
                text += '\n';
            text += line;
        }
        // Lines of an out-of-range index have already been read, so they are dropped. A repeated
        // index keeps its last text.
        if (index >= 0 && index < kTips)
            tips_[static_cast<std::size_t>(index)] = text;
    }
}

bool ToolTips::load(const std::string& path)
{
    // 16 << 20 is 16,777,216 bytes.
    constexpr std::uintmax_t kMaxTipsBytes = std::uintmax_t(16) << 20;
    std::string text;
    std::string why;
    if (!win::readWholeFile(path, text, why, kMaxTipsBytes)) {
        std::fprintf(stderr, "tips: %s\n", why.c_str());
        return false;
    }
    std::istringstream in(text);
    parse(in);
    return true;
}

const std::string& ToolTips::tip(int index) const
{
    // A static empty string, so the returned reference stays valid after the call.
    static const std::string none;
    if (index < 0 || index >= kTips)
        return none;
    return tips_[static_cast<std::size_t>(index)];
}
