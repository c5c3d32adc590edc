/*
 * Lets shared editing read and change the 3D scene by model id. Each move, reorientation, scale or
 * rotation is followed by dropContactsOf for that model. Server models are made at once by
 * placeNetModel, or queued by net id and fetched by queueNetModel. Edits to a queued model change
 * its entry. placeWaiting then makes every entry of an arrived resource, skipping those removed
 * meanwhile. House-part textures go through the house by node name.
 */
#include "scene3d/SceneNetPort.h"

#include "collab/INetClientHost.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "platform/corelane/ISceneNode.h"

using yake::math::Quaternion;
using yake::math::Vector3;

bool SceneNetPort::hasModel(int id) const
{
    return scene_.getModelNode(id) != nullptr;
}

Vector3 SceneNetPort::getModelPosition(int id) const
{
    Vector3 p;
    scene_.getModelPosition(id, p);
    return p;
}

void SceneNetPort::setModelPosition(int id, const Vector3& p)
{
    scene_.setModelPosition(id, p);
    scene_.dropContactsOf(id);
}

Quaternion SceneNetPort::getModelOrientation(int id) const
{
    Quaternion q;
    scene_.getModelOrientation(id, q);
    return q;
}

void SceneNetPort::setModelOrientation(int id, const Quaternion& q)
{
    scene_.setModelOrientation(id, q);
    scene_.dropContactsOf(id);
}

float SceneNetPort::getModelScale(int id) const
{
    return scene_.getModelScale(id);
}

void SceneNetPort::scaleModel(int id, float factor)
{
    scene_.scaleModel(id, factor);
    scene_.dropContactsOf(id);
}

void SceneNetPort::rotateModel(int id, const Quaternion& q)
{
    scene_.rotateModel(id, q);
    scene_.dropContactsOf(id);
}

void SceneNetPort::removeModel(int id)
{
    scene_.removeModel(id);
}

void SceneNetPort::setModelCastShadows(int id, bool cast)
{
    scene_.setModelCastShadows(id, cast);
}

void SceneNetPort::setModelStatic(int id, bool isStatic)
{
    scene_.setModelStatic(id, isStatic);
}

collab::SurfaceTexture SceneNetPort::getPartTexture(int part) const
{
    collab::SurfaceTexture t;
    yake::graphics::ISceneNode* node = scene_.getModelNode(part);
    // A missing node or a model that is no house part gives a default texture.
    if (!node || !scene_.isHouseEntity(node))
        return t;
    t.textureName = scene_.house().getPartTextureName(node->getName());
    scene_.getPartTextureTransform(node, t.width, t.height, t.rotation, t.offsetU, t.offsetV);
    return t;
}

void SceneNetPort::setPartTexture(int part, const collab::SurfaceTexture& t)
{
    yake::graphics::ISceneNode* node = scene_.getModelNode(part);
    if (!node || !scene_.isHouseEntity(node)) {
        collab::logInfo("EditSceneService", "model " + std::to_string(part) + " is no house part: texture ignored");
        return;
    }
    scene_.house().setPartTexture(node->getName(), t.textureName);
    // A removal carries no tile size.
    if (!t.textureName.empty() && t.width > 0 && t.height > 0)
        scene_.setPartTextureTransform(node, t.width, t.height, t.rotation, t.offsetU, t.offsetV);
}

void SceneNetPort::redraw()
{
    scene_.redraw();
}

bool SceneNetPort::hasResource(const std::string& name)
{
    // With no resource callback set, every resource counts as absent.
    return hasResource_ && hasResource_(name);
}

void SceneNetPort::placeNetModel(int netId, const std::string& name, const Vector3& position, const Vector3& scale,
                                 const Quaternion& orientation)
{
    const int id = scene_.createModelFromResource(name);
    // A negative id means no model was made. The failure is logged and no net id is mapped.
    if (id < 0) {
        collab::logInfo("EditSceneService", "model " + name + " of net id " + std::to_string(netId) + " not made");
        return;
    }
    scene_.setModelPosition(id, position);
    scene_.setModelOrientation(id, orientation);
    const float current = scene_.getModelScale(id);
    // Scaling is relative, so the wanted x scale is divided by the current scale. For example,
    // current 2 and wanted 3 give a factor of 1.5. A non-positive current scale skips scaling.
    if (current > 0)
        scene_.scaleModel(id, scale.x / current);
    // Binds the local model id to the server's net id.
    scene_.net().mapIds(id, netId);
}

void SceneNetPort::queueNetModel(int netId, const std::string& name, const Vector3& position, const Vector3& scale,
                                 const Quaternion& orientation)
{
    // A repeated net id replaces its earlier entry, and the fetch is asked for again each time.
    pending_[netId] = Pending{name, position, scale, orientation, false};
    if (fetch_)
        fetch_(name);
}

void SceneNetPort::placeWaiting(const std::string& name)
{
    bool placed = false;
    // Erasing returns the next iterator, so every entry of the name is visited once.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.name != name) {
            ++it;
            continue;
        }
        // The entry is copied before erase destroys it.
        const Pending p = it->second;
        const int netId = it->first;
        it = pending_.erase(it);
        if (p.removed)
            continue;
        placeNetModel(netId, p.name, p.position, p.scale, p.orientation);
        placed = true;
    }
    // A single redraw follows all placements, and none happens when nothing was placed.
    if (placed)
        scene_.redraw();
}

bool SceneNetPort::markPendingRemoved(int netId)
{
    // False when the net id is not waiting. A marked entry stays queued until placeWaiting
    // discards it.
    auto it = pending_.find(netId);
    if (it == pending_.end())
        return false;
    it->second.removed = true;
    return true;
}

bool SceneNetPort::setPendingPosition(int netId, const Vector3& p)
{
    auto it = pending_.find(netId);
    if (it == pending_.end())
        return false;
    it->second.position = p;
    return true;
}

bool SceneNetPort::setPendingScale(int netId, float scale)
{
    auto it = pending_.find(netId);
    if (it == pending_.end())
        return false;
    // The single factor becomes a uniform vector, and placeNetModel uses its x.
    it->second.scale = Vector3(scale);
    return true;
}

bool SceneNetPort::setPendingOrientation(int netId, const Quaternion& q)
{
    auto it = pending_.find(netId);
    if (it == pending_.end())
        return false;
    it->second.orientation = q;
    return true;
}

void SceneNetPort::setJoined(bool joined)
{
    // Writes the manager's public joined flag directly.
    manager_.joined = joined;
}
