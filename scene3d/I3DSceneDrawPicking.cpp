// Picking, dragging and collision markers of the scene content.
#include "scene3d/I3DSceneDraw.h"

#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/logger.h"
#include "scene3d/IViewWindow.h"
#include "scene3d/SceneCollisionNode.h"
#include "scene3d/interaction/InteractionMath.h"
#include "scene3d/physics/RayResultCallback.h"

#include <algorithm>

using yake::graphics::ICamera;
using yake::graphics::IEntity;
using yake::graphics::ISceneNode;
using yake::math::Vector3;

namespace {

// Render queue group given to each collision marker's entity.
constexpr int kMarkerQueueGroup = 100;

// Returns null when the node has no attached entity.
IEntity* firstEntity(const ISceneNode* node)
{
    const auto entities = node->getAttachedEntities();
    return entities.empty() ? nullptr : entities.front();
}

} // namespace

bool I3DSceneDraw::cameraRay(int x, int y, Vector3& origin, Vector3& direction) const
{
    if (!camera_)
        return false;
    // The size comes from the view window, falling back to the world. A missing camera or a zero
    // size fails.
    int w = view_ ? view_->width() : (world_ ? world_->getWidth() : 0);
    int h = view_ ? view_->height() : (world_ ? world_->getHeight() : 0);
    if (w <= 0 || h <= 0)
        return false;
    // The pixel becomes a fraction of the size; for example, (400, 300) in 800 by 600 gives (0.5,
    // 0.5).
    const yake::math::Ray ray =
        camera_->getCameraToViewportRay(static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h));
    origin = ray.origin;
    direction = ray.direction;
    return true;
}

int I3DSceneDraw::pickModel(int x, int y)
{
    return pick(x, y, false);
}

int I3DSceneDraw::pickEntity(int x, int y)
{
    return pick(x, y, true);
}

// Casts a ray from the pixel, maps the physics hits to registered nodes, filters them through the
// house's visibility and takes the first. Returns its model id or -1. On a hit it also stores
// currentNode_ and the grab offsets that dragModelUnderCursor reads.
int I3DSceneDraw::pick(int x, int y, bool includeStatic)
{
    Vector3 o, d;
    if (!cameraRay(x, y, o, d))
        return -1;
    // In an orthographic view the ray's direction is replaced: picks that include static models
    // use the camera's direction, and the others look straight down.
    if (camera_->getProjectionType() == ICamera::PROJECTION_ORTHOGRAPHIC)
        d = includeStatic ? camera_->getDirection() : Vector3(0, -1, 0);
    // Collision objects are brought up to date first, so the ray meets current poses.
    syncCollisionObjects();
    physics_.rayTest(yake::bulletphyics::Ray{o, d}, 1000000);
    // Wall faces collide as planes: hits off a face go, hits in a face's
    // background-wall panel name the panel.
    std::vector<RayHit> hits = physics_.getRayHits();
    house_.resolveBackgroundWallHits(hits, collisionShapeTypes());
    std::vector<ISceneNode*> hitNodes;
    for (const RayHit& hit : hits) {
        auto it = nodeByName_.find(hit.entityName);
        if (it != nodeByName_.end()) // a name of no registered node is skipped
            hitNodes.push_back(it->second);
    }
    std::vector<ISceneNode*> nodes;
    house_.filterVisiblePicks(hitNodes, nodes);
    // pickModel drops static models, so a static entity can be picked only through pickEntity.
    if (!includeStatic)
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                   [&](ISceneNode* n) { return isModelStatic(firstEntity(n)); }),
                    nodes.end());
    if (nodes.empty())
        return -1;
    IEntity* entity = firstEntity(nodes.front());
    const ModelRecord* record = entity ? getModelRecord(entity) : nullptr;
    if (!record)
        return -1;
    currentNode_ = record->node;
    // Offsets of the ray against the picked node's position, kept for the drag that follows.
    const interaction::PickOffsets offsets =
        interaction::pickOffsets({o, d}, currentNode_->getPosition(), camera_->getDirection());
    pickDistance_ = offsets.distance;
    grabOffsetH_ = offsets.horizontal;
    grabOffsetV_ = offsets.vertical;
    return getModelId(entity);
}

void I3DSceneDraw::dragModelUnderCursor(int id, int x, int y, bool vertical)
{
    Vector3 o, d;
    if (!cameraRay(x, y, o, d))
        return;
    const interaction::Ray ray{o, d};
    // kPlacingId moves currentNode_, the model being placed, horizontally only; a vertical drag of
    // it does nothing.
    if (id == interaction::kPlacingId) {
        if (vertical || !currentNode_ || !currentEntity_)
            return;
        Vector3 at;
        if (interaction::placingPosition(ray, currentEntity_->getBoundingBoxCentre(),
                                         currentEntity_->getBoundingBoxSize(), at))
            currentNode_->setPosition(at);
        return;
    }
    ISceneNode* node = getModelNode(id);
    if (!node)
        return;
    const Vector3 p = node->getPosition();
    Vector3 at;
    // Vertical drags keep the vertical grab offset against the camera's direction. Horizontal
    // drags keep the horizontal offset at the picked distance. When no position results, the node
    // stays put.
    const bool moved = vertical
        ? interaction::verticalDragPosition(ray, p, grabOffsetV_, camera_->getDirection(), at)
        : interaction::horizontalDragPosition(ray, p, grabOffsetH_, pickDistance_, at);
    if (moved)
        node->setPosition(at);
}

void I3DSceneDraw::syncCollisionObjects()
{
    // Pending objects are added first so the pose sync below finds them.
    addPendingCollisionObjects();
    for (IEntity* entity : entities_) {
        const ModelRecord* record = getModelRecord(entity);
        // Both lists are walked. Nodes with no collision shape, and entities for which isStandIn
        // holds, are skipped.
        if (record && record->node && house_.getCollisionShapeType(record->node) != 0 && !isStandIn(entity))
            physics_.syncObject(SceneCollisionNode(*record->node));
    }
    for (IEntity* entity : staticModels_) {
        const ModelRecord* record = getModelRecord(entity);
        if (record && record->node && house_.getCollisionShapeType(record->node) != 0 && !isStandIn(entity))
            physics_.syncObject(SceneCollisionNode(*record->node));
    }
}

HOUSE3D::HousePartTable::ShapeTypeOf I3DSceneDraw::collisionShapeTypes()
{
    // Names absent from the physics world report shape type 0, the value the checks in this code
    // treat as no collision shape.
    return [this](const std::string& name) { return physics_.hasObject(name) ? physics_.getShapeType(name) : 0; };
}

void I3DSceneDraw::afterModelMoved(ISceneNode* node)
{
    // Earlier contacts and all markers are cleared first, so a null node leaves nothing shown.
    lastContacts_.clear();
    for (ISceneNode* marker : markers_)
        marker->setVisible(false);
    if (!node)
        return;
    syncCollisionObjects();
    const std::string name = node->getName();
    // The moved object's activation is set to 2 for this one collide and back to 1 after it.
    physics_.setActivation(name, 2);
    physics_.collide();
    physics_.setActivation(name, 1);
    // Contacts with a wall face's plane off the face are no contacts.
    std::vector<CollisionContact> contacts = physics_.getContacts();
    house_.filterWallContacts(contacts, collisionShapeTypes());
    for (const CollisionContact& contact : contacts) {
        // Only contacts that involve the moved node are kept and marked. Each showCollisionMarkers
        // call fills markers from the first one, so a later contact's points take the markers an
        // earlier contact used.
        if (contact.entityNameA != name && contact.entityNameB != name)
            continue;
        lastContacts_.push_back(contact);
        showCollisionMarkers(contact.points, true);
    }
    // shadowUpdate_ runs last, after the contacts are marked.
    if (shadowUpdate_)
        shadowUpdate_(node);
}

void I3DSceneDraw::dropContactsOf(const std::string& name)
{
    const auto gone = std::remove_if(lastContacts_.begin(), lastContacts_.end(), [&name](const CollisionContact& c) {
        return c.entityNameA == name || c.entityNameB == name;
    });
    // Nothing changes when the name is in no stored contact.
    if (gone == lastContacts_.end())
        return;
    lastContacts_.erase(gone, lastContacts_.end());
    // The markers show what is left, as the move showed it.
    showCollisionMarkers({}, false);
    for (const CollisionContact& contact : lastContacts_)
        showCollisionMarkers(contact.points, true);
}

void I3DSceneDraw::dropContactsOf(int id)
{
    if (ISceneNode* node = getModelNode(id))
        dropContactsOf(node->getName());
}

void I3DSceneDraw::showCollisionMarkers(const std::vector<Vector3>& points, bool show)
{
    // show false or an empty list hides every marker. The markers are kept for reuse, not
    // destroyed.
    if (!show || points.empty()) {
        for (ISceneNode* marker : markers_)
            marker->setVisible(false);
        return;
    }
    // Markers are created only when there are more points than markers.
    if (markers_.size() < points.size() && world_) {
        std::string mesh;
        // The mesh name is read from the first CollisionFlag config, section Setting, key Mesh.
        // With no name, no markers are created.
        if (ConfigManager* config = ConfigManager::getInstance()) {
            std::vector<ConfigFile*> files = config->getConfigs("CollisionFlag");
            if (!files.empty())
                if (const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("Setting"))
                    mesh = section->getValue("Mesh");
        }
        for (std::size_t i = markers_.size(); !mesh.empty() && i < points.size(); ++i) {
            ISceneNode* node = createAuxiliaryNode(points[i]);
            IEntity* entity = node ? world_->createEntity(mesh, false) : nullptr;
            // A failed node or entity is logged and stops the pool from growing.
            if (!entity) {
                yake::logging::logger::instance().log(yake::logging::level_error, "Graphics",
                                                      "no collision marker from the mesh " + mesh);
                break;
            }
            entity->setRenderQueueGroup(kMarkerQueueGroup);
            node->attachEntity(entity);
            node->setVisible(false);
            markers_.push_back(node);
        }
    }
    const Vector3 eye = camera_ ? camera_->getPosition() : Vector3();
    // Only as many points as there are markers are shown.
    for (std::size_t i = 0; i < points.size() && i < markers_.size(); ++i) {
        ISceneNode* marker = markers_[i];
        marker->setPosition(points[i]);
        // Each marker's scale is recomputed from its distance to the eye and set only when it
        // differs.
        const float k = interaction::markerScale(points[i], eye, marker->getScale().x);
        if (k != marker->getScale().x)
            marker->setScale(Vector3(k, k, k));
        marker->setVisible(true);
    }
}
