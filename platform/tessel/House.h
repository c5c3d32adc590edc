#pragma once

#include "platform/tessel/RenderData.h"

#include <string>
#include <vector>

namespace Tessel {

// The house of a stored scene as the resource library keeps it: the plan's
// name and file and the house's render records.
struct House {
    std::string planName;
    std::string planFile;
    std::vector<RenderData> renderData;

    void clearRenderData() { renderData.clear(); }
    void addRenderData(const RenderData& data) { renderData.push_back(data); }

    bool operator==(const House& o) const
    {
        return planName == o.planName && planFile == o.planFile && renderData == o.renderData;
    }
    bool operator!=(const House& o) const { return !(*this == o); }
};

} // namespace Tessel
