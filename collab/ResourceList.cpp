/*
 * Turns the server's tab-separated resource list into entries and refuses lists past the byte or
 * entry bounds. readResourceList reads the file under the same byte bound and hands the text to
 * the parser.
 */
#include "collab/ResourceList.h"

#include "platform/corelane/net/FileService.h"
#include "platform/win/RegularFile.h"

#include <algorithm>

namespace collab {

namespace {

constexpr std::size_t kMaxKindBytes = 64;

std::string cut(std::string text, std::size_t most)
{
    if (text.size() > most)
        text.resize(most);
    return text;
}

} // namespace

bool parseResourceList(const std::string& text, std::vector<ResourceListEntry>& entries, std::string& why)
{
    entries.clear();
    if (text.size() > kMaxResourceListBytes) {
        why = "the resource list is larger than " + std::to_string(kMaxResourceListBytes) + " bytes";
        return false;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        const std::size_t tab = text.find('\t', start);
        // The first tab must sit inside this line and after at least one name byte, so a line with
        // no tab, or one that starts with a tab, gives no entry.
        if (tab != std::string::npos && tab > start && tab < lineEnd) {
            ResourceListEntry e;
            e.name = text.substr(start, tab - start);
            const std::size_t tab2 = text.find('\t', tab + 1);
            if (tab2 != std::string::npos && tab2 < lineEnd) {
                e.kind = cut(text.substr(tab + 1, tab2 - tab - 1), kMaxKindBytes);
                // The copy is capped at one byte past the caption bound before cut trims it to
                // kMaxResourceCaptionBytes.
                e.caption = cut(text.substr(tab2 + 1, std::min(lineEnd - tab2 - 1, kMaxResourceCaptionBytes + 1)),
                                kMaxResourceCaptionBytes);
            } else {
                // Without a second tab, the rest of the line is the kind and the caption stays
                // empty.
                e.kind = cut(text.substr(tab + 1, lineEnd - tab - 1), kMaxKindBytes);
            }
            if (yake::net::FileService::isPlainFileName(e.name)) {
                // Only entries with plain names count; the 100001st one clears what was collected
                // and refuses the list.
                if (entries.size() == kMaxResourceListEntries) {
                    entries.clear();
                    why = "the resource list holds more than " + std::to_string(kMaxResourceListEntries) + " entries";
                    return false;
                }
                entries.push_back(std::move(e));
            }
        }
        // After the last line, end is the text's size, so start passes it and the loop stops; a
        // final newline adds no empty line.
        start = end + 1;
    }
    return true;
}

bool readResourceList(const std::string& path, std::vector<ResourceListEntry>& entries, std::string& why)
{
    entries.clear();
    std::string text;
    if (!win::readWholeFile(path, text, why, kMaxResourceListBytes))
        return false;
    return parseResourceList(text, entries, why);
}

} // namespace collab
