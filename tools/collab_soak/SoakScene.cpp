/*
 * Implements the scene interface over plain maps: models and part textures by local id, and
 * pending placements by net id. Every accessor looks its id up and does nothing on an unknown one,
 * and the getters then answer with a default value (scale 1). A collaborator's model either gets a
 * fresh local id at once through placeNetModel, which also hands the id pair to the net layer, or,
 * when its resource is missing, waits in pending. Edits and removals made while it waits update
 * that entry, until arrive() places the entries not removed.
 */
#include "tools/collab_soak/SoakScene.h"

#include "scene3d/net/I3DSceneNet.h"

namespace collab_soak {

using yake::math::Quaternion;
using yake::math::Vector3;

// An unknown id gives a default-constructed Vector3.
Vector3 SoakScene::getModelPosition(int id) const
{
    auto it = models.find(id);
    return it == models.end() ? Vector3() : it->second.position;
}

void SoakScene::setModelPosition(int id, const Vector3& p)
{
    auto it = models.find(id);
    if (it != models.end())
        it->second.position = p;
}

Quaternion SoakScene::getModelOrientation(int id) const
{
    auto it = models.find(id);
    return it == models.end() ? Quaternion() : it->second.orientation;
}

void SoakScene::setModelOrientation(int id, const Quaternion& q)
{
    auto it = models.find(id);
    if (it != models.end())
        it->second.orientation = q;
}

// An unknown id answers 1, the scale a new model has.
float SoakScene::getModelScale(int id) const
{
    auto it = models.find(id);
    return it == models.end() ? 1.0f : it->second.scale;
}

// Scaling multiplies: 2 and then 0.5 bring a model back to 1.
void SoakScene::scaleModel(int id, float factor)
{
    auto it = models.find(id);
    if (it != models.end())
        it->second.scale *= factor;
}

void SoakScene::rotateModel(int id, const Quaternion& q)
{
    auto it = models.find(id);
    if (it == models.end())
        return;
    // Multiplies q on the right of the current orientation and renormalises, since a long run of
    // small turns would otherwise drift from unit length.
    it->second.orientation = it->second.orientation * q;
    it->second.orientation.normalise();
}

void SoakScene::setModelCastShadows(int id, bool cast)
{
    auto it = models.find(id);
    if (it != models.end())
        it->second.shadow = cast;
}

void SoakScene::setModelStatic(int id, bool isStatic)
{
    auto it = models.find(id);
    if (it != models.end())
        it->second.isStatic = isStatic;
}

collab::SurfaceTexture SoakScene::getPartTexture(int part) const
{
    auto it = parts.find(part);
    return it == parts.end() ? collab::SurfaceTexture() : it->second;
}

void SoakScene::setPartTexture(int part, const collab::SurfaceTexture& texture)
{
    auto it = parts.find(part);
    if (it != parts.end())
        it->second = texture;
}

void SoakScene::placeNetModel(int netId, const std::string& name, const Vector3& position, const Vector3& scale,
                              const Quaternion& orientation)
{
    // A new model has scale 1; the first component becomes its uniform scale.
    const int id = nextLocalId++;
    Model m;
    m.name = name;
    m.position = position;
    m.orientation = orientation;
    // For example a scale of (2, 3, 4) is stored as 2.
    m.scale = scale.x;
    models[id] = m;
    // Pairs the new local id with netId in the net layer.
    net_.mapIds(id, netId);
}

void SoakScene::queueNetModel(int netId, const std::string& name, const Vector3& position, const Vector3& scale,
                              const Quaternion& orientation)
{
    // A second queue for the same net id replaces the first entry and clears its removed flag.
    pending[netId] = {name, position, scale, orientation, false};
}

bool SoakScene::markPendingRemoved(int netId)
{
    auto it = pending.find(netId);
    if (it == pending.end())
        return false;
    // Only the flag is set; the entry stays until arrive() drops it, so later edits for this net
    // id still find it and return true.
    it->second.removed = true;
    return true;
}

bool SoakScene::setPendingPosition(int netId, const Vector3& p)
{
    auto it = pending.find(netId);
    if (it == pending.end())
        return false;
    it->second.position = p;
    return true;
}

bool SoakScene::setPendingScale(int netId, float scale)
{
    auto it = pending.find(netId);
    if (it == pending.end())
        return false;
    // Stored as a uniform vector, matching placeNetModel, which reads back only x.
    it->second.scale = Vector3(scale);
    return true;
}

bool SoakScene::setPendingOrientation(int netId, const Quaternion& q)
{
    auto it = pending.find(netId);
    if (it == pending.end())
        return false;
    it->second.orientation = q;
    return true;
}

void SoakScene::arrive()
{
    // Swapping empties pending before any placement, so removed entries vanish with the copy and
    // anything queued during the loop waits for the next arrive().
    std::map<int, Pending> waiting;
    waiting.swap(pending);
    for (const auto& p : waiting)
        if (!p.second.removed) {
            placeNetModel(p.first, p.second.name, p.second.position, p.second.scale, p.second.orientation);
            // fetched marks net ids placed late; the soak checks use it to skip property
            // comparisons for such models.
            fetched.insert(p.first);
        }
}

} // namespace collab_soak
