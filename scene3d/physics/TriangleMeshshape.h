#pragma once

#include "scene3d/physics/Icollisionshape.h"

class btBvhTriangleMeshShape;

namespace yake {
namespace bulletphyics {

class TriangleMesh;

// A static BVH triangle mesh over a shared triangle mesh (which must outlive
// it). Scaled through a wrapper of its own: Bullet's BVH shape would scale
// the shared mesh and with it every other shape of that mesh.
class TriangleMeshshape : public Icollisionshape
{
public:
    explicit TriangleMeshshape(const TriangleMesh& mesh);
    ~TriangleMeshshape() override;

private:
    btBvhTriangleMeshShape* mBvh;
};

} // namespace bulletphyics
} // namespace yake
