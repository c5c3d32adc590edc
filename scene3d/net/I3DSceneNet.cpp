/*
 * Tracks, for each local model id, its server net id and a lock record, and turns the user's edits
 * into collaboration messages. An edit first asks for the model's lock (requestLock, reached
 * through tryLock or sendScale); while the answer is out, the edits are stored in the record
 * instead of being sent. A grant lets completeGrantedLock or holdGrantedLock send what waited, and
 * a refusal lets undoRefusedEdits put the model back. mapIds and forgetModel keep the two id maps
 * one-to-one, and most messages need a net id, so a model the server has not confirmed sends
 * nothing.
 */
#include "scene3d/net/I3DSceneNet.h"

#include "collab/ISceneNetService.h"
#include "scene3d/net/INetScene.h"

using namespace collab;

// When a sender is set it takes every message and the service is not used; with neither, the
// result is false.
bool I3DSceneNet::send(const yake::net::NetEvent& event) const
{
    if (sender_)
        return sender_(event);
    return service_ && service_->sendNetEvent(event);
}

// netId is written only when the local id is found; on false it keeps whatever the caller passed
// in.
bool I3DSceneNet::netIdOf(int localId, int& netId) const
{
    auto it = localToNet_.find(localId);
    if (it == localToNet_.end())
        return false;
    netId = it->second;
    return true;
}

bool I3DSceneNet::localIdOf(int netId, int& localId) const
{
    auto it = netToLocal_.find(netId);
    if (it == netToLocal_.end())
        return false;
    localId = it->second;
    return true;
}

// Keeps the two maps one-to-one: any net id the local id had is dropped, and so is the local id
// that held this net id. Example: with 5↔9 mapped, mapIds(7, 9) erases 5's entry and leaves only
// 7↔9.
void I3DSceneNet::mapIds(int localId, int netId)
{
    forgetModel(localId);
    auto old = netToLocal_.find(netId);
    if (old != netToLocal_.end())
        localToNet_.erase(old->second);
    localToNet_[localId] = netId;
    netToLocal_[netId] = localId;
}

void I3DSceneNet::forgetModel(int localId)
{
    auto it = localToNet_.find(localId);
    if (it == localToNet_.end())
        return;
    netToLocal_.erase(it->second);
    localToNet_.erase(it);
}

// The pointer refers to an element of a std::map, so it stays valid while other records are added.
ModelNetRecord* I3DSceneNet::record(int id)
{
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

const ModelNetRecord* I3DSceneNet::record(int id) const
{
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

// operator[] creates a default record, whose state is Free, when the id has none.
ModelNetRecord& I3DSceneNet::recordForOther(int id)
{
    return records_[id];
}

void I3DSceneNet::setNameMaps(std::map<std::string, int> models, std::map<std::string, int> parts)
{
    modelNames_ = std::move(models);
    partNames_ = std::move(parts);
}

// Always false while shared editing is off, whatever the record says.
bool I3DSceneNet::isLocked(int id) const
{
    const ModelNetRecord* r = record(id);
    return active_ && r && (r->state == ModelNetRecord::HeldElsewhere || r->state == ModelNetRecord::Requested);
}

// Nothing is sent when the lock is held elsewhere or already requested, or the model has no net
// id; the result of send is not checked.
void I3DSceneNet::requestLock(int id)
{
    int net = 0;
    if (isLocked(id) || !scene_ || !netIdOf(id, net))
        return;
    send(c2sEvtModelLockAndUnlockMsg(clientId_, net, true));
    // A fresh record replaces the old one, so flags left from earlier edits are dropped; both
    // positions start at the model's current place, the base a later move is announced or undone
    // from.
    ModelNetRecord r;
    r.state = ModelNetRecord::Requested;
    r.inOperation = true;
    r.awaitingResult = true;
    r.lockPosition = r.currentPosition = scene_->getModelPosition(id);
    records_[id] = r;
}

// With shared editing off every model counts as taken at once.
int I3DSceneNet::tryLock(int id)
{
    if (!active_)
        return 1;
    int net = 0;
    if (!netIdOf(id, net))
        return -1; // not confirmed by the server yet
    ModelNetRecord* r = record(id);
    if (r && r->state == ModelNetRecord::HeldElsewhere)
        return -1;
    if (r && r->state == ModelNetRecord::Requested) {
        // A new drag while the answer is out: the grant leaves the lock with
        // it, and its end releases the lock.
        r->inOperation = true;
        r->unlockPending = false;
        return 0;
    }
    // Any other case (no record, Free, Held or Refused) sends a new request and reports the model
    // taken; the edits then wait in the record.
    requestLock(id);
    return 1;
}

// 1 means editable; -1 only for a refused lock or one held elsewhere, and only while shared
// editing is on.
int I3DSceneNet::checkEditable(int id) const
{
    const ModelNetRecord* r = record(id);
    // Out of shared editing (left, or the server gone) the records are of
    // the past session: another client's lock no longer holds the model.
    if (!r || !active_)
        return 1;
    return r->state == ModelNetRecord::Refused || r->state == ModelNetRecord::HeldElsewhere ? -1 : 1;
}

// Nothing is sent without a record, for a lock that was refused or is held elsewhere, or without a
// net id.
void I3DSceneNet::releaseLock(int id)
{
    ModelNetRecord* r = record(id);
    int net = 0;
    if (!r || r->state == ModelNetRecord::Refused || r->state == ModelNetRecord::HeldElsewhere || !netIdOf(id, net))
        return;
    if (r->state == ModelNetRecord::Requested) {
        // The grant is still to come: the unlock follows the waiting edits.
        r->unlockPending = true;
        r->inOperation = false;
        return;
    }
    // Any other state, Free included, still sends the unlock; only Held turns back to Free.
    send(c2sEvtModelLockAndUnlockMsg(clientId_, net, false));
    if (r->state == ModelNetRecord::Held)
        r->state = ModelNetRecord::Free;
}

// Called when a drag ends: -1 when the lock went to another client or was refused, else 1.
int I3DSceneNet::finishDrag(int id)
{
    ModelNetRecord* r = record(id);
    if (!r)
        return 1;
    if (r->state == ModelNetRecord::Refused || r->state == ModelNetRecord::HeldElsewhere) {
        if (r->awaitingResult) {
            // Taken by another before the answer: should the answer still be
            // a grant (the other let go first), it is given back at once.
            r->inOperation = false;
            r->unlockPending = true;
        }
        return -1;
    }
    // Taken before the move is announced, since sendMove sends from lockPosition to
    // currentPosition.
    if (scene_)
        r->currentPosition = scene_->getModelPosition(id);
    // The identity quaternion is ignored, as an announcing sendRotate does not accumulate its
    // argument; the move and turn go out before the unlock.
    if (active_) {
        sendMove(id, true);
        sendRotate(id, true, yake::math::Quaternion::IDENTITY);
        releaseLock(id);
    }
    return 1;
}

void I3DSceneNet::sendAdd(int id, const std::string& resourceName)
{
    if (!active_ || !scene_)
        return;
    c2sEvtAddModelMsg msg;
    msg.modelId = id;
    msg.clientId = clientId_;
    msg.resourceName = resourceName;
    msg.position = scene_->getModelPosition(id);
    msg.orientation = scene_->getModelOrientation(id);
    msg.scale = scene_->getModelScale(id);
    send(msg);
}

// Does not check whether shared editing is on; it needs a record whose state is neither Refused
// nor HeldElsewhere.
void I3DSceneNet::sendMove(int id, bool announce)
{
    ModelNetRecord* r = record(id);
    if (!r || r->state == ModelNetRecord::Refused || r->state == ModelNetRecord::HeldElsewhere)
        return;
    // During a drag it only marks the model as moved; the positions come from requestLock and
    // finishDrag.
    if (!announce) {
        r->moved = true;
        return;
    }
    int net = 0;
    if (r->state == ModelNetRecord::Held && r->moved && netIdOf(id, net)) {
        c2sEvtModelMoveMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.from = r->lockPosition;
        msg.to = r->currentPosition;
        send(msg);
        r->moved = false; // announced: nothing left to put back
    } else if (r->moved && r->state == ModelNetRecord::Requested) {
        r->inOperation = false;
    }
}

// Like sendMove, but during a drag each turn q is multiplied into rotation so undoLocalEdits can
// take the turns back.
void I3DSceneNet::sendRotate(int id, bool announce, const yake::math::Quaternion& q)
{
    if (!active_)
        return;
    ModelNetRecord* r = record(id);
    if (!r || r->state == ModelNetRecord::Refused || r->state == ModelNetRecord::HeldElsewhere)
        return;
    if (!announce) {
        // Example: turns q1 then q2 leave rotation = q1 * q2.
        r->rotation = r->rotated ? r->rotation * q : q;
        r->rotated = true;
        return;
    }
    int net = 0;
    // The message carries the orientation from the scene, not the accumulated rotation, which is
    // reset once sent.
    if (r->state == ModelNetRecord::Held && r->rotated && scene_ && netIdOf(id, net)) {
        c2sEvtModelRotateMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.orientation = scene_->getModelOrientation(id);
        send(msg);
        r->rotated = false;
        r->rotation = yake::math::Quaternion::IDENTITY;
    } else if (r->rotated && r->state == ModelNetRecord::Requested) {
        r->inOperation = false;
    }
}

// With no record, or one that is Free or Refused, the lock is asked for first.
void I3DSceneNet::sendScale(int id, float factor)
{
    if (!active_ || !scene_)
        return;
    ModelNetRecord* r = record(id);
    if (!r || r->state == ModelNetRecord::Free || r->state == ModelNetRecord::Refused) {
        // The property dialog scales without a lock: ask for it and wait.
        requestLock(id);
        r = record(id);
        // requestLock may send nothing (no net id, or already locked), leaving no Requested
        // record; the scale is then dropped.
        if (!r || r->state != ModelNetRecord::Requested)
            return;
        // A lock asked for only to scale is given back once the waiting scale has been sent.
        r->unlockPending = true;
    }
    int net = 0;
    if (r->state == ModelNetRecord::Held && netIdOf(id, net)) {
        scene_->scaleModel(id, factor);
        c2sEvtModelScaleMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.scale = scene_->getModelScale(id);
        send(msg);
    } else if (r->state == ModelNetRecord::Requested) {
        r->scalePending = true;
        r->scaleFactor = factor;
        r->inOperation = false;
    }
}

// Held: applied and sent at once; Requested: both values wait for the grant; other states do
// nothing.
void I3DSceneNet::sendProperties(int id, bool castShadows, bool isStatic)
{
    if (!active_ || !scene_)
        return;
    ModelNetRecord* r = record(id);
    int net = 0;
    if (!r || !netIdOf(id, net))
        return;
    if (r->state == ModelNetRecord::Held) {
        scene_->setModelCastShadows(id, castShadows);
        scene_->setModelStatic(id, isStatic);
        c2sEvtModelPropertyChangeMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.isStatic = isStatic;
        msg.castShadows = castShadows;
        send(msg);
    } else if (r->state == ModelNetRecord::Requested) {
        r->shadowPending = r->staticPending = true;
        r->shadow = castShadows;
        r->isStatic = isStatic;
        r->inOperation = false;
    }
}

// With the lock held the model is removed here and its ids forgotten, while its record stays in
// the map; while requested, the delete waits for the grant.
void I3DSceneNet::sendRemove(int id)
{
    if (!active_ || !scene_)
        return;
    ModelNetRecord* r = record(id);
    int net = 0;
    if (!r || !netIdOf(id, net))
        return;
    if (r->state == ModelNetRecord::Held) {
        scene_->removeModel(id);
        send(c2sEvtRemoveModelMsg(clientId_, net));
        forgetModel(id);
    } else if (r->state == ModelNetRecord::Requested) {
        r->deletePending = true;
        r->inOperation = false;
    }
}

// Part ids are looked up in the same id map as models, and no lock is taken.
void I3DSceneNet::sendModelTextureChange(int part, const std::string& textureName, float width, float height,
                                         float rotation, float offsetU, float offsetV)
{
    int net = 0;
    if (!active_ || !netIdOf(part, net))
        return;
    EvtModelTextureChangeMsg msg;
    msg.clientId = clientId_;
    msg.netId = net;
    msg.texture = {textureName, width, height, rotation, offsetU, offsetV};
    send(msg);
}

// A waiting delete goes first and ends the call, so no edits are sent for a removed model.
bool I3DSceneNet::announceWaitingEdits(int id, ModelNetRecord& r, bool withPose)
{
    int net = 0;
    if (!scene_ || !netIdOf(id, net))
        return false;
    if (r.deletePending) {
        // The server frees a removed model's lock: no unlock follows.
        r.deletePending = false;
        scene_->removeModel(id);
        send(c2sEvtRemoveModelMsg(clientId_, net));
        forgetModel(id);
        return false;
    }
    // Messages go out in the order move, turn, properties, scale; the scale is applied only now,
    // so its message carries the new scale.
    if (withPose && r.moved) {
        c2sEvtModelMoveMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.from = r.lockPosition;
        msg.to = r.currentPosition;
        send(msg);
    }
    if (withPose && r.rotated) {
        c2sEvtModelRotateMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.orientation = scene_->getModelOrientation(id);
        send(msg);
    }
    // Both values are sent together when either one waited.
    if (r.shadowPending || r.staticPending) {
        scene_->setModelCastShadows(id, r.shadow);
        scene_->setModelStatic(id, r.isStatic);
        c2sEvtModelPropertyChangeMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.isStatic = r.isStatic;
        msg.castShadows = r.shadow;
        send(msg);
    }
    if (r.scalePending) {
        scene_->scaleModel(id, r.scaleFactor);
        c2sEvtModelScaleMsg msg;
        msg.clientId = clientId_;
        msg.netId = net;
        msg.scale = scene_->getModelScale(id);
        send(msg);
    }
    // Without the pose, the moved and rotated flags stay set for the drag's end to announce.
    if (withPose) {
        r.moved = r.rotated = false;
        r.rotation = yake::math::Quaternion::IDENTITY;
    }
    r.shadowPending = r.staticPending = r.scalePending = false;
    return true;
}

// The state becomes Free before anything is sent because the lock is given back at the end of the
// call; a waiting delete or a missing net id sends no unlock.
void I3DSceneNet::completeGrantedLock(int id, ModelNetRecord& r)
{
    int net = 0;
    r.state = ModelNetRecord::Free;
    if (!netIdOf(id, net) || !announceWaitingEdits(id, r, true))
        return;
    r.unlockPending = false;
    send(c2sEvtModelLockAndUnlockMsg(clientId_, net, false));
}

// unlockPending is left as it is; the drag's finishDrag sends the unlock through releaseLock.
void I3DSceneNet::holdGrantedLock(int id, ModelNetRecord& r)
{
    // The drag announces its own move and turn when it ends; what waited
    // besides goes now, or it would be lost with the drag's unlock.
    r.state = ModelNetRecord::Held;
    announceWaitingEdits(id, r, false);
}

// Only the scene's model is changed; if the model is gone, just the flags and rotation are reset.
void I3DSceneNet::undoLocalEdits(int id, ModelNetRecord& r)
{
    if (scene_ && scene_->hasModel(id)) {
        if (r.moved)
            scene_->setModelPosition(id, r.lockPosition);
        if (r.rotated)
            scene_->rotateModel(id, yake::math::Quaternion(r.rotation.w, -r.rotation.x, -r.rotation.y,
                                                           -r.rotation.z));
    }
    r.moved = r.rotated = false;
    r.rotation = yake::math::Quaternion::IDENTITY;
}

// awaitingResult is left as it is.
void I3DSceneNet::undoRefusedEdits(int id, ModelNetRecord& r)
{
    r.state = ModelNetRecord::Refused;
    // Only what was done here goes back: another client's moves that arrived
    // meanwhile stand.
    undoLocalEdits(id, r);
    r.scalePending = r.deletePending = r.shadowPending = r.staticPending = false;
    r.unlockPending = r.inOperation = false;
}
