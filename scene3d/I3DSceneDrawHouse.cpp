// The house's parts in the scene: building it from a plan or a stored
// description, registering its parts, textures and the wall cut.
#include "scene3d/I3DSceneDraw.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/HouseSceneInfo.h"


#include <algorithm>
#include <unordered_set>

using yake::graphics::IEntity;
using yake::graphics::ISceneNode;
using yake::math::Vector3;

// Nothing happens without a world, and the current parts then stay. Otherwise old parts go first
// and any stored description is dropped, so getHouse, hasHouse and getHouseName then answer from
// house_.
void I3DSceneDraw::buildHouseFromPlan(const PlanModel& plan)
{
    if (!world_)
        return;
    removeHouseParts();
    keptHouse_.reset();
    I3DHouseMag::Nodes nodes;
    I3DHouseMag::Entities entities;
    house_.createHouseFromPlan(plan, *world_, nodes, entities);
    // The house hands back paired lists of new nodes and entities, and each pair is registered as
    // a model.
    registerHouseParts(nodes, entities);
    updateView(camera_);
}

void I3DSceneDraw::buildHouseFromScene(const Tessel::HouseSceneInfo& house)
{
    // Old parts are removed in both branches.
    removeHouseParts();
    if (!world_) {
        // With no world the description is only copied into keptHouse_, which getHouse, hasHouse
        // and getHouseName then answer from. house_ is cleared so it holds no earlier house.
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
    // Visibility is set from the camera after updateView has placed the view.
    house_.updateVisibility(camera_);
}

// Pairs nodes[i] with entities[i]. Lists of different lengths register nothing and return false.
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
    // As removeModel for each part, with the entity lists and the collision
    // world passed once for all parts rather than once per part.
    std::vector<ISceneNode*> nodes;
    collectHouseNodes(nodes);
    std::unordered_set<IEntity*> gone;
    std::vector<std::string> colliding;
    std::vector<ISceneNode*> going;
    for (ISceneNode* node : nodes) {
        const std::vector<IEntity*> attached = node->getAttachedEntities();
        // A node with no entity, or whose first entity has no model id, is not a model here and is
        // skipped.
        if (attached.empty())
            continue;
        auto it = idByEntity_.find(attached.front());
        if (it == idByEntity_.end())
            continue;
        const int id = it->second;
        IEntity* entity = entityById_[id];
        gone.insert(entity);
        // An id still pending was never added to the physics world. So only nodes that have a
        // collision shape and were not pending get their names queued for removal.
        if (!pendingCollision_.erase(id) && house_.getCollisionShapeType(node) != 0)
            colliding.push_back(node->getName());
        forgetModel(id, node, entity);
        going.push_back(node);
    }
    // With no parts found, the lists and the physics world are left untouched.
    if (going.empty())
        return;
    auto isGone = [&gone](IEntity* e) { return gone.count(e) != 0; };
    // Each list is filtered in one pass against the set, rather than searched once per part.
    staticModels_.erase(std::remove_if(staticModels_.begin(), staticModels_.end(), isGone), staticModels_.end());
    entities_.erase(std::remove_if(entities_.begin(), entities_.end(), isGone), entities_.end());
    physics_.removeEntities(colliding, true);
    auto destroy = [&] {
        for (ISceneNode* node : going)
            destroyNodeWithEntities(node);
    };
    // Destruction runs in the engine's context when a world exists, and directly otherwise.
    if (world_)
        world_->runInEngineContext(destroy);
    else
        destroy();
}

bool I3DSceneDraw::getHouse(Tessel::HouseSceneInfo& house) const
{
    // Prefers the description kept by buildHouseFromScene without a world; otherwise returns what
    // house_.getHouse returns.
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
    // Stored values are in scene units and dividing turns them into metres; for example, 250 units
    // with unitsPerMetre_ 100 gives 2.5. Rotation is passed through unchanged.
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
    // A selected part is deselected before its texture transform changes.
    if (node->isSelected())
        node->setSelected(false, true);
    // Multiplies back to scene units, the inverse of getPartTextureTransform: a width of 2.5 with
    // 100 units per metre stores 250.
    house_.setPartTextureTransform(node->getName(), width * unitsPerMetre_, height * unitsPerMetre_, rotation,
                                   u * unitsPerMetre_, v * unitsPerMetre_);
}

void I3DSceneDraw::beginWallCut(float x, float y)
{
    // A missing world or a zero size returns before any division.
    if (!world_ || world_->getWidth() <= 0 || world_->getHeight() <= 0)
        return;
    // Pixel coordinates become fractions of the world's size; for example, x 400 in a width of 800
    // gives 0.5.
    house_.beginWallCut("t", x / float(world_->getWidth()), y / float(world_->getHeight()));
}

void I3DSceneDraw::dragWallCut(float x, float y)
{
    if (!world_ || world_->getWidth() <= 0 || world_->getHeight() <= 0)
        return;
    house_.dragWallCut(x / float(world_->getWidth()), y / float(world_->getHeight()));
    // A frame is rendered so the cut shows while it is dragged.
    world_->render(0);
}

void I3DSceneDraw::finishWallCut()
{
    if (!world_)
        return;
    I3DHouseMag::Nodes nodes;
    I3DHouseMag::Entities entities;
    // The cut yields new nodes and entities, which are registered as models like the built parts.
    house_.cutWall(nodes, entities, *world_);
    registerHouseParts(nodes, entities);
    world_->render(0);
}
