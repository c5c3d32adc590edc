#pragma once

#include "scene3d/physics/Icollisionshape.h"

namespace yake {
namespace bulletphyics {

class TriangleMesh;

// A static BVH triangle mesh over a shared triangle mesh (which must outlive it).
class TriangleMeshshape : public Icollisionshape
{
public:
    explicit TriangleMeshshape(const TriangleMesh& mesh);
};

} // namespace bulletphyics
} // namespace yake
