/*
 * Decides whether a stored node record can be placed. It checks the scale first, then each
 * position coordinate, then the orientation's squared norm, and returns the first problem found as
 * text or an empty string.
 */
#include "sceneio/UnplacedNode.h"

#include "platform/tessel/XmlText.h"
#include "sceneio/SceneLimits.h"

#include <cmath>

namespace Daz {

std::string unplaceableReason(const Tessel::SceneNodeInfo& node)
{
    const float scale = node.scale;
    // NaN fails isfinite. A scale of exactly 0 fails, 1000 passes and 1000.5 fails.
    if (!std::isfinite(scale) || scale <= 0 || scale > kMaxScale)
        return "scale " + Tessel::XmlText::fromFloat(scale) + " is not above 0 and at most "
            + Tessel::XmlText::fromFloat(kMaxScale);
    for (const float c : {node.position.x, node.position.y, node.position.z})
        if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate)
            return "position coordinate " + Tessel::XmlText::fromFloat(c) + " is not finite or beyond "
                + Tessel::XmlText::fromFloat(kMaxCoordinate);
    // A quaternion is turned into a rotation through its norm, in floats.
    const Tessel::SceneNodeInfo::Orientation& q = node.orientation;
    const float norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // The negated comparison also rejects NaN. A zero quaternion fails, and so does one whose
    // squared norm overflows to infinity.
    if (!std::isfinite(norm) || !(norm > 1e-12f))
        return "orientation is no rotation (not finite, zero or too large)";
    return std::string();
}

} // namespace Daz
