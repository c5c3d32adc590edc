// The client's reading of the server's resource list (resourceList.txt):
// any bytes give entries within the bounds, each with a plain file name.
#include "collab/ResourceList.h"
#include "platform/corelane/net/FileService.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<collab::ResourceListEntry> entries;
    std::string why;
    const bool ok = collab::parseResourceList(text, entries, why);
    if (!ok && (why.empty() || !entries.empty()))
        std::abort();
    if (entries.size() > collab::kMaxResourceListEntries)
        std::abort();
    for (const auto& e : entries)
        if (!yake::net::FileService::isPlainFileName(e.name) || e.caption.size() > collab::kMaxResourceCaptionBytes ||
            e.caption.find('\n') != std::string::npos || e.name.find('\t') != std::string::npos)
            std::abort();
    return 0;
}
