#pragma once

#include "scene3d/physics/Icollisionshape.h"

namespace yake {
namespace bulletphyics {

// A box given by its full extents.
class IBoxshape : public Icollisionshape
{
public:
    IBoxshape(float x, float y, float z);
};

} // namespace bulletphyics
} // namespace yake
