// The shape family of the wrapper.
#include "scene3d/physics/BoundedPlaneShape.h"
#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/GImpactConvexDecompositionShape.h"
#include "scene3d/physics/IBoxshape.h"
#include "scene3d/physics/ISphereshape.h"
#include "scene3d/physics/IStaticPlaneshape.h"
#include "scene3d/physics/TriangleMesh.h"
#include "scene3d/physics/TriangleMeshshape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <LinearMath/btAabbUtil2.h>

namespace yake {
namespace bulletphyics {

namespace {

// Keeps a face of no thickness from slipping between the broadphase's bounds.
constexpr btScalar kPlaneBoundsPad = btScalar(0.001);

} // namespace

// btBoxShape takes half extents, so a 2 by 4 by 6 box gives half extents 1, 2 and 3.
IBoxshape::IBoxshape(float x, float y, float z)
    : Icollisionshape(new btBoxShape(btVector3(x / 2, y / 2, z / 2)))
{
}

ISphereshape::ISphereshape(float radius) : Icollisionshape(new btSphereShape(radius)) {}

// The static cast holds because the constructor made a btSphereShape.
float ISphereshape::getRadius() const { return static_cast<btSphereShape*>(mShape)->getRadius(); }

// The BVH is built at once, with quantized bounds, over the shared Bullet mesh. The base starts
// with null, and the body sets mShape to the scaling wrapper at unit scale.
TriangleMeshshape::TriangleMeshshape(const TriangleMesh& mesh)
    : Icollisionshape(nullptr), mBvh(new btBvhTriangleMeshShape(mesh.getBulletMesh(), true, true))
{
    mShape = new btScaledBvhTriangleMeshShape(mBvh, btVector3(1, 1, 1));
}

TriangleMeshshape::~TriangleMeshshape()
{
    delete mShape; // the wrapper before the BVH it scales
    mShape = nullptr;
    delete mBvh;
}

GImpactConvexDecompositionShape::GImpactConvexDecompositionShape(const TriangleMesh& mesh)
    : Icollisionshape(new btGImpactMeshShape(mesh.getBulletMesh()))
{
    // The shape starts at unit scale with a 0.01 margin; updateBound computes its bounds once both
    // are set.
    auto* shape = static_cast<btGImpactMeshShape*>(mShape);
    shape->setLocalScaling(btVector3(1, 1, 1));
    shape->setMargin(btScalar(0.01));
    shape->updateBound();
}

void GImpactConvexDecompositionShape::setScale(float x, float y, float z)
{
    auto* shape = static_cast<btGImpactMeshShape*>(mShape);
    shape->setLocalScaling(btVector3(x, y, z));
    shape->updateBound(); // only recomputes when Bullet marked the bounds outdated
}

void GImpactConvexDecompositionShape::setMargin(float margin)
{
    auto* shape = static_cast<btGImpactMeshShape*>(mShape);
    // The bounds widen with the margin, so they are refreshed after it changes.
    shape->setMargin(margin);
    shape->updateBound();
}

BoundedPlaneShape::BoundedPlaneShape(const btVector3& normal, btScalar constant) : btStaticPlaneShape(normal, constant)
{
    // The bounds stay a single point at the origin until setLocalBounds gives them a box.
    m_localAabbMin.setValue(0, 0, 0);
    m_localAabbMax.setValue(0, 0, 0);
}

void BoundedPlaneShape::setLocalBounds(const btVector3& min, const btVector3& max)
{
    m_localAabbMin = min;
    m_localAabbMax = max;
}

void BoundedPlaneShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const
{
    // Returns the local box moved by the transform and widened by kPlaneBoundsPad each way, not
    // bounds that cover the whole infinite plane.
    btTransformAabb(m_localAabbMin, m_localAabbMax, kPlaneBoundsPad, t, aabbMin, aabbMax);
}

// The constant is the normal dotted with the point, so the point lies on the plane: normal (0,1,0)
// through (5,2,7) gives constant 2.
IStaticPlaneshape::IStaticPlaneshape(const math::Vector3& normal, const math::Vector3& point)
    : Icollisionshape(new BoundedPlaneShape(toBullet(normal), normal.dotProduct(point)))
{
}

// The cast relies on mShape holding the BoundedPlaneShape made by the constructor.
BoundedPlaneShape* IStaticPlaneshape::plane() const { return static_cast<BoundedPlaneShape*>(mShape); }

void IStaticPlaneshape::setLocalBounds(const math::Vector3& min, const math::Vector3& max)
{
    plane()->setLocalBounds(toBullet(min), toBullet(max));
}

math::Vector3 IStaticPlaneshape::getNormal() const { return fromBullet(plane()->getPlaneNormal()); }

float IStaticPlaneshape::getConstant() const { return plane()->getPlaneConstant(); }

} // namespace bulletphyics
} // namespace yake
