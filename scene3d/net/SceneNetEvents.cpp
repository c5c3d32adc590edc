#include "scene3d/net/SceneNetEvents.h"

#include "collab/INetClientHost.h"
#include "collab/SceneMessages.h"
#include "scene3d/net/I3DSceneNet.h"
#include "scene3d/net/INetScene.h"
#include "scene3d/net/SceneJoin.h"

using namespace collab;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

const char* const kLog = "EditSceneService";

void log(const std::string& text)
{
    logInfo(kLog, text);
}

Quaternion normalised(Quaternion q)
{
    q.normalise();
    return q;
}

// The local id of a net id, or a logged refusal.
bool localOf(const I3DSceneNet& net, int netId, int& local)
{
    if (net.localIdOf(netId, local))
        return true;
    log("unknown net model id " + std::to_string(netId) + ": ignored");
    return false;
}

void addModel(INetScene& scene, const AddModelMsg& m)
{
    const Quaternion q = normalised(m.orientation);
    const Vector3 scale(m.scale);
    if (scene.hasResource(m.resourceName)) {
        scene.placeNetModel(m.modelId, m.resourceName, m.position, scale, q);
        scene.redraw();
    } else {
        scene.queueNetModel(m.modelId, m.resourceName, m.position, scale, q);
    }
}

void uploadScene(I3DSceneNet& net, INetScene& scene, const s2cEvtClientAddSuccessMsg& m)
{
    s2cEvtSceneDataMsg data;
    data.sceneName = m.sceneName;
    data.header = m.header;
    for (const auto& entry : net.modelNames()) {
        if (!scene.hasModel(entry.second))
            continue;
        SceneModelRecord r;
        r.netId = entry.second;
        r.nodeName = entry.first;
        r.position = scene.getModelPosition(entry.second);
        r.orientation = scene.getModelOrientation(entry.second);
        r.scale = Vector3(scene.getModelScale(entry.second));
        data.models.push_back(r);
    }
    for (const auto& entry : net.partNames()) {
        SceneSurfaceRecord s;
        s.id = entry.second;
        s.nodeName = entry.first;
        s.texture = scene.getPartTexture(entry.second);
        data.surfaces.push_back(s);
    }
    data.syncCounts();
    net.send(data);
}

void applySceneData(I3DSceneNet& net, INetScene& scene, const s2cEvtSceneDataMsg& m)
{
    SceneJoin::takeOverModels(net, scene, m);
    for (const SceneSurfaceRecord& s : m.surfaces) {
        auto it = net.partNames().find(s.nodeName);
        if (it == net.partNames().end()) {
            log("unknown house part " + s.nodeName + ": ignored");
            continue;
        }
        scene.setPartTexture(it->second, s.texture);
        net.mapIds(it->second, s.id);
    }
    net.setClientId(m.header);
    scene.setJoined(true);
    net.setActive(true);
    scene.redraw();
}

void lockChanged(I3DSceneNet& net, const LockMsg& m)
{
    log("model lock msg");
    int local = 0;
    if (!localOf(net, m.netId, local))
        return;
    ModelNetRecord& r = net.recordForOther(local);
    if (m.lock) {
        log("model lock");
        r.state = ModelNetRecord::HeldElsewhere;
        // Moves and turns made here while the own request waits go back now:
        // the winner's edits follow and must not be undone by the refusal.
        if (r.awaitingResult)
            net.undoLocalEdits(local, r);
    } else {
        log("model unlock A");
        // With the own request still out the model stays ours to wait for;
        // after a refusal it stays refused, so that a drag the refusal ended
        // does not go on (unannounced) once the winner lets go. A new lock
        // request starts afresh.
        if (r.awaitingResult)
            r.state = ModelNetRecord::Requested;
        else if (r.state != ModelNetRecord::Refused)
            r.state = ModelNetRecord::Free;
    }
}

void lockResult(I3DSceneNet& net, const LockMsg& m)
{
    log("model lock result msg");
    int local = 0;
    if (!localOf(net, m.netId, local))
        return;
    ModelNetRecord* r = net.record(local);
    if (!r || !r->awaitingResult) {
        log("lock result without a request: ignored");
        return;
    }
    r->awaitingResult = false;
    if (!m.lock) {
        log("model lock fail");
        net.undoRefusedEdits(local, *r);
        return;
    }
    log("model lock success");
    if (r->inOperation && !r->unlockPending)
        net.holdGrantedLock(local, *r); // the drag announces its move and turn
    else
        net.completeGrantedLock(local, *r);
}

} // namespace

void SceneNetEvents::handle(I3DSceneNet& net, INetScene& scene, unsigned id, const yake::net::NetEvent& event)
{
    const auto* message = dynamic_cast<const SceneMessage*>(&event);
    if (!message || message->id() != id)
        return;
    if (!message->sane()) {
        log("scene message " + std::to_string(id) + " with values out of range: ignored");
        return;
    }
    int local = 0;
    switch (id) {
    case kAddedModel:
        log("add model msg");
        addModel(scene, static_cast<const AddModelMsg&>(event));
        break;
    case kAddModelCon: {
        log("add model con msg");
        const auto& m = static_cast<const s2cEvtAddModelConMsg&>(event);
        if (scene.hasModel(m.localId))
            net.mapIds(m.localId, m.netId);
        else
            log("unknown local model id " + std::to_string(m.localId) + ": ignored");
        break;
    }
    case kRemovedModel: {
        log("remove model msg");
        const auto& m = static_cast<const RemoveModelMsg&>(event);
        if (net.localIdOf(m.netId, local)) {
            scene.removeModel(local);
            net.forgetModel(local);
            scene.redraw();
        } else {
            scene.markPendingRemoved(m.netId);
        }
        break;
    }
    case kMovedModel: {
        log("move model msg");
        const auto& m = static_cast<const MoveModelMsg&>(event);
        if (net.localIdOf(m.netId, local)) {
            // A drag of ours that waits for the lock goes back here should it
            // be refused, not to where the model was before this move. Till
            // the answer the model stays where that drag put it: a grant
            // announces that place, and the others take it.
            ModelNetRecord* r = net.record(local);
            if (r)
                r->lockPosition = m.to;
            if (!r || !r->moved)
                scene.setModelPosition(local, m.to);
            scene.redraw();
        } else {
            scene.setPendingPosition(m.netId, m.to);
        }
        break;
    }
    case kRotatedModel: {
        log("rotate model msg");
        const auto& m = static_cast<const RotateModelMsg&>(event);
        if (net.localIdOf(m.netId, local)) {
            scene.setModelOrientation(local, normalised(m.orientation));
            // A turn of ours that waits for the lock stays on top, so that a
            // refusal takes back just that turn and a grant announces both.
            const ModelNetRecord* r = net.record(local);
            if (r && r->rotated)
                scene.rotateModel(local, r->rotation);
            scene.redraw();
        } else {
            scene.setPendingOrientation(m.netId, normalised(m.orientation));
        }
        break;
    }
    case kClientAddSuccess: {
        log("connect scene successful");
        const auto& m = static_cast<const s2cEvtClientAddSuccessMsg&>(event);
        if (m.upload == 0)
            uploadScene(net, scene, m);
        break;
    }
    case kSceneData:
        log("SceneData msg");
        applySceneData(net, scene, static_cast<const s2cEvtSceneDataMsg&>(event));
        break;
    case kScaledModel: {
        log("scale model msg");
        const auto& m = static_cast<const ScaleModelMsg&>(event);
        if (net.localIdOf(m.netId, local)) {
            scene.scaleModel(local, m.scale / scene.getModelScale(local));
            scene.redraw();
        } else if (!scene.setPendingScale(m.netId, m.scale)) {
            // A model still waiting for its resource keeps the scale for later.
            log("unknown net model id " + std::to_string(m.netId) + ": ignored");
        }
        break;
    }
    case kPropertyChanged: {
        log("change model pro msg");
        const auto& m = static_cast<const PropertyChangeMsg&>(event);
        if (localOf(net, m.netId, local)) {
            scene.setModelCastShadows(local, m.castShadows);
            scene.setModelStatic(local, m.isStatic);
            scene.redraw();
        }
        break;
    }
    case kLockChanged:
        lockChanged(net, static_cast<const LockMsg&>(event));
        break;
    case kLockResult:
        lockResult(net, static_cast<const LockMsg&>(event));
        break;
    case kTextureChange: {
        const auto& m = static_cast<const EvtModelTextureChangeMsg&>(event);
        if (net.localIdOf(m.netId, local)) {
            scene.setPartTexture(local, m.texture);
            scene.redraw();
        } else {
            log("unknown house part net id " + std::to_string(m.netId) + ": ignored");
        }
        break;
    }
    default:
        break;
    }
}
