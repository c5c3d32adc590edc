#pragma once

#include <functional>
#include <map>
#include <string>

#include "collab/SceneMessages.h"
#include "platform/corelane/Quaternion.h"
#include "scene3d/net/ModelNetRecord.h"

class INetScene;

namespace collab {
class ISceneNetService;
}

/// The 3D scene's side of shared editing: local and net model ids, one lock
/// record per model, and the messages the user's edits send. While shared
/// editing is off every model may be edited and nothing is sent.
class I3DSceneNet
{
public:
    void setScene(INetScene* scene) { scene_ = scene; }
    void setService(collab::ISceneNetService* service) { service_ = service; }
    /// Where messages go instead of the service (the soak and tests).
    void setSender(std::function<bool(const yake::net::NetEvent&)> sender) { sender_ = std::move(sender); }
    collab::ISceneNetService* service() const { return service_; }
    INetScene* scene() const { return scene_; }

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    int clientId() const { return clientId_; }
    void setClientId(int id) { clientId_ = id; }

    /// Held by another client, or the own request pending.
    bool isLocked(int id) const;
    /// -1: not to be taken (held elsewhere, or no net id yet); 0: request
    /// pending; 1: taken.
    int tryLock(int id);
    void requestLock(int id);
    int checkEditable(int id) const;
    void releaseLock(int id);
    int finishDrag(int id);
    void sendAdd(int id, const std::string& resourceName);
    void sendRemove(int id);
    /// `announce` false during a drag, true when it ends.
    void sendMove(int id, bool announce);
    void sendRotate(int id, bool announce, const yake::math::Quaternion& q);
    /// Scales now when the lock is held; otherwise asks for it and waits.
    void sendScale(int id, float factor);
    /// The property dialog's choices: sent as 55 once the lock is held.
    void sendProperties(int id, bool castShadows, bool isStatic);
    /// 90 for a house part with a net id.
    void sendModelTextureChange(int part, const std::string& textureName, float width, float height, float rotation,
                                float offsetU, float offsetV);

    void mapIds(int localId, int netId);
    void forgetModel(int localId);
    /// 0 when unknown.
    bool netIdOf(int localId, int& netId) const;
    bool localIdOf(int netId, int& localId) const;

    ModelNetRecord* record(int id);
    const ModelNetRecord* record(int id) const;
    /// The record another client's lock changes (made free when missing).
    ModelNetRecord& recordForOther(int id);

    void setNameMaps(std::map<std::string, int> models, std::map<std::string, int> parts);
    const std::map<std::string, int>& modelNames() const { return modelNames_; }
    const std::map<std::string, int>& partNames() const { return partNames_; }

    /// Carries out the waiting edits after a granted lock, then the unlock.
    void completeGrantedLock(int id, ModelNetRecord& r);
    /// A lock granted during a drag: held; the waiting edits other than the
    /// drag's own go out now.
    void holdGrantedLock(int id, ModelNetRecord& r);
    /// Puts a refused model back where and how it was at lock time.
    void undoRefusedEdits(int id, ModelNetRecord& r);
    /// Takes back the moves and turns made here that were not announced.
    void undoLocalEdits(int id, ModelNetRecord& r);

    bool send(const yake::net::NetEvent& event) const;

private:
    /// Sends what waited for the lock (with the pose or without); false when
    /// the model is gone (a waiting delete) or has no net id.
    bool announceWaitingEdits(int id, ModelNetRecord& r, bool withPose);

    INetScene* scene_ = nullptr;
    collab::ISceneNetService* service_ = nullptr;
    std::function<bool(const yake::net::NetEvent&)> sender_;
    bool active_ = false;
    int clientId_ = 0;
    std::map<int, int> localToNet_;
    std::map<int, int> netToLocal_;
    std::map<int, ModelNetRecord> records_;
    std::map<std::string, int> modelNames_;
    std::map<std::string, int> partNames_;
};
