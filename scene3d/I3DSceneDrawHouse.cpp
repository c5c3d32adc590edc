// The house's parts in the scene: building it from a plan or a stored
// description, registering its parts, textures and the wall cut.
#include "scene3d/I3DSceneDraw.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>

using yake::graphics::IEntity;
using yake::graphics::ISceneNode;
using yake::math::Vector3;

void I3DSceneDraw::buildHouseFromPlan(const PlanModel& plan)
{
    if (!world_)
        return;
    removeHouseParts();
    keptHouse_.reset();
    I3DHouseMag::Nodes nodes;
    I3DHouseMag::Entities entities;
    house_.createHouseFromPlan(plan, *world_, nodes, entities);
    registerHouseParts(nodes, entities);
    updateView(camera_);
}

void I3DSceneDraw::buildHouseFromScene(const Tessel::HouseSceneInfo& house)
{
    removeHouseParts();
    if (!world_) {
        house_.clearHouse();
        keptHouse_ = std::make_unique<Tessel::HouseSceneInfo>(house);
        return;
    }
    keptHouse_.reset();
    I3DHouseMag::Nodes nodes;
    I3DHouseMag::Entities entities;
    house_.createHouse(house, *world_, nodes, entities);
    registerHouseParts(nodes, entities);
    updateView(camera_);
    house_.updateVisibility(camera_);
}

bool I3DSceneDraw::registerHouseParts(const std::vector<ISceneNode*>& nodes, const std::vector<IEntity*>& entities)
{
    if (nodes.size() != entities.size())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        registerEntity(nodes[i], entities[i]);
    return true;
}

void I3DSceneDraw::removeHouseParts()
{
    std::vector<ISceneNode*> nodes;
    collectHouseNodes(nodes);
    for (ISceneNode* node : nodes) {
        const std::vector<IEntity*> attached = node->getAttachedEntities();
        if (attached.empty())
            continue;
        auto it = idByEntity_.find(attached.front());
        if (it != idByEntity_.end())
            removeModel(it->second);
    }
}

bool I3DSceneDraw::getHouse(Tessel::HouseSceneInfo& house) const
{
    if (keptHouse_) {
        house = *keptHouse_;
        return true;
    }
    return house_.getHouse(house);
}

bool I3DSceneDraw::hasHouse() const
{
    return keptHouse_ || house_.hasHouse();
}

std::string I3DSceneDraw::getHouseName()
{
    if (keptHouse_)
        return keptHouse_->planName;
    return house_.getHouseName();
}

void I3DSceneDraw::setTextureByName(const std::string& nodeName, const std::string& texture)
{
    if (nodeByName_.count(nodeName))
        house_.setPartTexture(nodeName, texture);
}

bool I3DSceneDraw::getPartTextureTransform(const ISceneNode* node, float& width, float& height, float& rotation,
                                           float& u, float& v) const
{
    if (!house_.isHouseEntity(node))
        return false;
    house_.getPartTextureTransform(node->getName(), width, height, rotation, u, v);
    width /= unitsPerMetre_;
    height /= unitsPerMetre_;
    u /= unitsPerMetre_;
    v /= unitsPerMetre_;
    return true;
}

void I3DSceneDraw::setPartTextureTransform(ISceneNode* node, float width, float height, float rotation, float u,
                                           float v)
{
    if (!house_.isHouseEntity(node))
        return;
    if (node->isSelected())
        node->setSelected(false, true);
    house_.setPartTextureTransform(node->getName(), width * unitsPerMetre_, height * unitsPerMetre_, rotation,
                                   u * unitsPerMetre_, v * unitsPerMetre_);
}

void I3DSceneDraw::beginWallCut(float x, float y)
{
    if (!world_ || world_->getWidth() <= 0 || world_->getHeight() <= 0)
        return;
    house_.beginWallCut("t", x / float(world_->getWidth()), y / float(world_->getHeight()));
}

void I3DSceneDraw::dragWallCut(float x, float y)
{
    if (!world_ || world_->getWidth() <= 0 || world_->getHeight() <= 0)
        return;
    house_.dragWallCut(x / float(world_->getWidth()), y / float(world_->getHeight()));
    world_->render(0);
}

void I3DSceneDraw::finishWallCut()
{
    if (!world_)
        return;
    I3DHouseMag::Nodes nodes;
    I3DHouseMag::Entities entities;
    house_.cutWall(nodes, entities, *world_);
    registerHouseParts(nodes, entities);
    world_->render(0);
}
