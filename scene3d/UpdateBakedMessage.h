#pragma once

#include "bus/MessageData.h"
#include "bus/MessageIds.h"

#include <memory>
#include <vector>

namespace bake { class EntParam; }

// Baked results are ready (id 1002). Refers to the bake front end's own
// entity-record list, shared rather than copied: receivers change the
// records in place.
class UpdateBakedMessage : public MessageData
{
public:
    using Records = std::vector<bake::EntParam>;

    explicit UpdateBakedMessage(std::shared_ptr<Records> records)
        : MessageData(MSG_UPDATE_BAKED), records(std::move(records))
    {
    }

    std::shared_ptr<Records> records;
};
