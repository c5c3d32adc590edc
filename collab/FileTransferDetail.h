// Pieces the file-transfer service's sources share: its log channel and
// small helpers over names, fractions and waiting scenes.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "collab/IFileTransferService.h"
#include "platform/corelane/net/FileService.h"

namespace collab {
namespace transfer_detail {

inline const char* const kChannel = "IFileTransferService";
constexpr yake::net::ChannelId kTransferChannel = 3;

inline bool plainNames(const std::vector<std::string>& names)
{
    return std::all_of(names.begin(), names.end(),
                       [](const std::string& n) { return yake::net::FileService::isPlainFileName(n); });
}

inline float clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Mean of the fractions, and whether every record reached 1.0.
inline float progressOf(const std::vector<TransferFileRecord>& records, bool& complete)
{
    complete = !records.empty();
    float sum = 0.0f;
    for (const auto& r : records) {
        sum += r.fraction;
        complete = complete && r.fraction >= 1.0f;
    }
    return records.empty() ? 0.0f : (complete ? 1.0f : sum / static_cast<float>(records.size()));
}

inline void removeOwner(std::map<std::string, std::vector<std::string>>& owners, const std::string& request)
{
    for (auto it = owners.begin(); it != owners.end();) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), request), list.end());
        it = list.empty() ? owners.erase(it) : std::next(it);
    }
}

} // namespace transfer_detail
} // namespace collab
