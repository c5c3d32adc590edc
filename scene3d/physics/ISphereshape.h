#pragma once

#include "scene3d/physics/Icollisionshape.h"

namespace yake {
namespace bulletphyics {

// A sphere about the object's origin.
class ISphereshape : public Icollisionshape
{
public:
    explicit ISphereshape(float radius);
    float getRadius() const;
};

} // namespace bulletphyics
} // namespace yake
