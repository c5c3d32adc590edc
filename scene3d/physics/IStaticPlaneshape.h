#pragma once

#include "scene3d/physics/Icollisionshape.h"

namespace yake {
namespace bulletphyics {

class BoundedPlaneShape;

// A static plane through a point; its local bounds limit where it meets the
// broadphase and rays (a wall face, not an endless plane).
class IStaticPlaneshape : public Icollisionshape
{
public:
    IStaticPlaneshape(const math::Vector3& normal, const math::Vector3& point);

    void setLocalBounds(const math::Vector3& min, const math::Vector3& max) override;

    math::Vector3 getNormal() const;
    float getConstant() const;

private:
    BoundedPlaneShape* plane() const;
};

} // namespace bulletphyics
} // namespace yake
