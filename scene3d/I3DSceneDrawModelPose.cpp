// Pose, size and display properties of the scene's models.
#include "scene3d/I3DSceneDraw.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"

#include <algorithm>

using yake::graphics::IEntity;
using yake::graphics::ISceneNode;
using yake::math::Quaternion;
using yake::math::Vector3;

void I3DSceneDraw::setModelPosition(int id, const Vector3& position)
{
    // Each pose accessor does nothing for an id with no node, and the getters then leave their
    // output unchanged.
    if (ISceneNode* node = getModelNode(id))
        node->setPosition(position);
}

void I3DSceneDraw::getModelPosition(int id, Vector3& position) const
{
    if (ISceneNode* node = getModelNode(id))
        position = node->getPosition();
}

void I3DSceneDraw::setModelOrientation(int id, const Quaternion& orientation)
{
    if (ISceneNode* node = getModelNode(id))
        node->setOrientation(orientation);
}

void I3DSceneDraw::getModelOrientation(int id, Quaternion& orientation) const
{
    if (ISceneNode* node = getModelNode(id))
        orientation = node->getOrientation();
}

void I3DSceneDraw::rotateModel(int id, const Quaternion& rotation)
{
    // The rotation is applied in the parent's frame and composed with the current orientation.
    if (ISceneNode* node = getModelNode(id))
        node->rotate(rotation, ISceneNode::TS_PARENT);
}

Quaternion I3DSceneDraw::rotateNode(ISceneNode* node, bool vertical, float degrees)
{
    // Degrees become radians, so 90 gives about 1.5708. A vertical turn is about the Y axis, and
    // any other turn is about X. The quaternion is returned even for a null node.
    const Quaternion q = Quaternion::fromAngleAxis(degrees * 3.1415926f / 180.0f, vertical ? Vector3::UNIT_Y : Vector3::UNIT_X);
    if (node)
        node->rotate(q, ISceneNode::TS_PARENT);
    return q;
}

float I3DSceneDraw::getModelScale(int id) const
{
    ISceneNode* node = getModelNode(id);
    // Only the x component is reported. -1 marks an id with no node.
    return node ? node->getScale().x : -1.0f;
}

void I3DSceneDraw::scaleModel(int id, float factor)
{
    // The factor multiplies the current scale on all axes, so 2 followed by 0.5 returns to the
    // start.
    if (ISceneNode* node = getModelNode(id))
        node->setScale(node->getScale() * factor);
}

void I3DSceneDraw::setModelBottomHeight(int id, float height)
{
    ISceneNode* node = getModelNode(id);
    IEntity* entity = getModelEntity(id);
    if (!node || !entity)
        return;
    // The bottom of the box in the parent's frame scales with the node.
    const float bottom = node->getScale().y *
                         (entity->getBoundingBoxCentre().y - entity->getBoundingBoxSize().y * 0.5f);
    // Example: with a box centre y of 60, a size y of 100 and a scale y of 2, bottom is 2 * (60 -
    // 50) = 20. A height of 100 then puts the node at y 80.
    Vector3 p = node->getPosition();
    p.y = height - bottom;
    node->setPosition(p);
}

bool I3DSceneDraw::getModelBottomHeight(int id, float& height) const
{
    ISceneNode* node = getModelNode(id);
    IEntity* entity = getModelEntity(id);
    if (!node || !entity)
        return false;
    // This is the inverse of setModelBottomHeight: with the numbers there, position 80 plus 20
    // gives 100. False leaves height untouched.
    height = node->getPosition().y +
             node->getScale().y * (entity->getBoundingBoxCentre().y - entity->getBoundingBoxSize().y * 0.5f);
    return true;
}

bool I3DSceneDraw::getEntitiesBounds(Vector3& min, Vector3& max) const
{
    bool any = false;
    Vector3 lo, hi;
    // Only entities with bounds and a record count. If none qualify, min and max are untouched and
    // false is returned.
    for (IEntity* entity : entities_) {
        if (!entity->hasBounds())
            continue;
        auto it = records_.find(entity);
        if (it == records_.end())
            continue;
        const ISceneNode* node = it->second.node;
        const Vector3 p = node->getPosition(), s = node->getScale();
        const Vector3 c = entity->getBoundingBoxCentre(), e = entity->getBoundingBoxSize();
        const Vector3 a = p + s * (c - e * 0.5f), b = p + s * (c + e * 0.5f);
        // A negative scale swaps the ends. With an x scale of -1, centre 0 and size 2, a.x is 1
        // and b.x is -1, so min and max are taken per axis.
        const Vector3 boxLo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        const Vector3 boxHi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        // The first box seeds the union, and each later box widens it.
        if (!any) {
            lo = boxLo;
            hi = boxHi;
            any = true;
            continue;
        }
        lo = Vector3(std::min(lo.x, boxLo.x), std::min(lo.y, boxLo.y), std::min(lo.z, boxLo.z));
        hi = Vector3(std::max(hi.x, boxHi.x), std::max(hi.y, boxHi.y), std::max(hi.z, boxHi.z));
    }
    if (!any)
        return false;
    min = lo;
    max = hi;
    return true;
}

void I3DSceneDraw::setHighlight(int id, bool on)
{
    // Negative ids, such as -1 from a failed pick, are ignored.
    if (id < 0)
        return;
    if (ISceneNode* node = getModelNode(id))
        node->setSelected(on, house_.isHouseEntity(node));
}

void I3DSceneDraw::setModelCastShadows(int id, bool on)
{
    if (IEntity* entity = getModelEntity(id))
        entity->setCastShadows(on);
}

void I3DSceneDraw::setModelStatic(int id, bool isStatic)
{
    IEntity* entity = getModelEntity(id);
    if (!entity)
        return;
    const bool listed = isModelStatic(entity);
    // The list changes only when the state changes, so an entity is never listed twice.
    if (isStatic && !listed)
        staticModels_.push_back(entity);
    else if (!isStatic && listed)
        staticModels_.erase(std::remove(staticModels_.begin(), staticModels_.end(), entity), staticModels_.end());
}

bool I3DSceneDraw::isModelStatic(IEntity* entity) const
{
    // Linear search over the static list, used for every pick filter.
    return std::find(staticModels_.begin(), staticModels_.end(), entity) != staticModels_.end();
}

void I3DSceneDraw::setModelDisplayFlag(int id, bool on)
{
    if (id < 0)
        return;
    if (ISceneNode* node = getModelNode(id))
        node->setDisplayFlag(on);
}
