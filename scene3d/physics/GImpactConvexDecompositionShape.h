#pragma once

#include "scene3d/physics/Icollisionshape.h"

namespace yake {
namespace bulletphyics {

class TriangleMesh;

// A GIMPACT mesh over a shared triangle mesh (which must outlive it); it
// collides with other meshes, planes and convex shapes. No convex decomposition is made.
class GImpactConvexDecompositionShape : public Icollisionshape
{
public:
    explicit GImpactConvexDecompositionShape(const TriangleMesh& mesh);

    // Both bring the GIMPACT bounds up to date when Bullet marks them outdated.
    void setScale(float x, float y, float z) override;
    void setMargin(float margin) override;
};

} // namespace bulletphyics
} // namespace yake
