#pragma once

#include "platform/tessel/BakeEntityDesc.h"
#include "platform/tessel/SceneNodeInfo.h"

#include <string>
#include <vector>

namespace Daz {

// A stored node whose values cannot be placed, kept as it was read: its
// record and the baked-entity records of its baked entities.
struct UnplacedNode
{
    Tessel::SceneNodeInfo node;
    std::vector<Tessel::BakeEntityDesc> baked;
};

// Why a stored node cannot be placed (a scale, position or orientation that
// is not finite or beyond the bounds of SceneLimits.h); empty when it can.
std::string unplaceableReason(const Tessel::SceneNodeInfo& node);

} // namespace Daz
