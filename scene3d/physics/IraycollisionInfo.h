#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace bulletphyics {

class Icollisionshapeobject;

// One ray hit on a wrapped object.
struct IraycollisionInfo
{
    math::Vector3 hitPoint;
    math::Vector3 hitNormal;
    Icollisionshapeobject* object = nullptr;
    float hitFraction = 0;
};

} // namespace bulletphyics
} // namespace yake
