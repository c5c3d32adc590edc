/*
 * Forwards the scene port's load callbacks to the 3D scene of the scene manager singleton. With no
 * manager, the creating calls return null and the others do nothing.
 */
#include "scene3d/ImplParseSceneUtil.h"

#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

namespace {

I3DScene* scene()
{
    // The manager is looked up on every call rather than kept.
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? &mag->get3DScene() : nullptr;
}

} // namespace

yake::graphics::ISceneNode* ImplParseSceneUtil::createSceneNode(const std::string& name,
                                                                const yake::math::Vector3& position,
                                                                const yake::math::Quaternion& orientation)
{
    I3DScene* s = scene();
    // The 3D scene takes position before name, which is the reverse of this method's order.
    return s ? s->createSceneNode(position, name, orientation) : nullptr;
}

yake::graphics::IEntity* ImplParseSceneUtil::createEntity(const std::string& meshName, bool baked)
{
    I3DScene* s = scene();
    return s ? s->createSceneEntity(meshName, baked) : nullptr;
}

void ImplParseSceneUtil::createHouse(const Tessel::HouseSceneInfo& house)
{
    if (I3DScene* s = scene())
        s->buildHouseFromScene(house);
}

void ImplParseSceneUtil::attachEntity(yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity)
{
    if (I3DScene* s = scene())
        s->registerEntity(node, entity);
}

void ImplParseSceneUtil::keepUnplacedNode(const Daz::UnplacedNode& node, const std::string& reason)
{
    if (I3DScene* s = scene())
        s->keepUnplacedNode(node, reason);
}
