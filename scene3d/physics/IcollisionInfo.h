#pragma once

#include "platform/corelane/Vector3.h"

#include <vector>

namespace yake {
namespace bulletphyics {

class Icollisionshapeobject;

// One contact manifold: its points and normals in world space (normals
// towards the active object); either object may be null (no wrapper).
struct IcollisionInfo
{
    std::vector<math::Vector3> normals;
    std::vector<math::Vector3> points;
    Icollisionshapeobject* objectA = nullptr;
    Icollisionshapeobject* objectB = nullptr;
};

} // namespace bulletphyics
} // namespace yake
