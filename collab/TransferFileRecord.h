#pragma once

#include <cstdint>
#include <string>

namespace collab {

/// One file of a send or receive request, or of the description list.
struct TransferFileRecord {
    std::string fileName;
    std::int32_t folderId = -1;
    bool done = false;
    float fraction = 0.0f;
};

/// What a request is: 1 single resource, 2 scene, or the kind of a sent
/// resource; shown in the transfer list unless its display text hides it.
struct TransferRequestInfo {
    int type = 0;
    bool show = true;
    std::string displayText;
};

} // namespace collab
