#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"
#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// Ids of the shared-scene catalogue (channel 3).
enum SceneMessageId : yake::net::NetEvent::id_type {
    kClientAdd = 40,
    kClientLeave = 41,
    kAddModel = 42,
    kRemoveModel = 43,
    kMoveModel = 44,
    kScaleModel = 45,
    kRotateModel = 46,
    kAddedModel = 47,
    kAddModelCon = 48,
    kRemovedModel = 49,
    kMovedModel = 50,
    kClientAddSuccess = 51,
    kSceneData = 52,
    kScaledModel = 53,
    kRotatedModel = 54,
    kPropertyChange = 55,
    kPropertyChanged = 56,
    kLockRequest = 57,
    kLockChanged = 58,
    kLockResult = 59,
    kTextureChange = 90,
};

/// Channel of every scene message.
constexpr std::uint8_t kSceneChannel = 3;

/// A message whose values can be checked before they touch a scene: no
/// non-finite float, scales in (0, 1000], coordinates within 1e6, no zero
/// quaternion, resource and texture names plain file names.
class SceneMessage : public yake::net::NetEvent {
public:
    explicit SceneMessage(id_type id) : NetEvent(id) {}
    virtual bool sane() const { return true; }
};

/// 40: join key (scene key name + "::" + password), account user name.
class c2sEvtNetClientAddMsg : public SceneMessage {
public:
    c2sEvtNetClientAddMsg() : SceneMessage(kClientAdd) {}
    c2sEvtNetClientAddMsg(std::string key, std::string user)
        : SceneMessage(kClientAdd), joinKey(std::move(key)), userName(std::move(user))
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string joinKey;
    std::string userName;
};

/// 41: client id.
class c2sEvtNetClientLeaveMsg : public SceneMessage {
public:
    explicit c2sEvtNetClientLeaveMsg(std::int32_t client = 0) : SceneMessage(kClientLeave), clientId(client) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t clientId = 0;
};

/// 42 and 47: model id (local in 42, net in 47), client id, resource name,
/// position, orientation (x, y, z, w on the wire), uniform scale.
class AddModelMsg : public SceneMessage {
public:
    explicit AddModelMsg(id_type id) : SceneMessage(id) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;

    std::int32_t modelId = 0;
    std::int32_t clientId = 0;
    std::string resourceName;
    yake::math::Vector3 position;
    yake::math::Quaternion orientation;
    float scale = 1;
};

class c2sEvtAddModelMsg : public AddModelMsg {
public:
    c2sEvtAddModelMsg() : AddModelMsg(kAddModel) {}
};

class s2cEvtAddModelMsg : public AddModelMsg {
public:
    s2cEvtAddModelMsg() : AddModelMsg(kAddedModel) {}
};

/// 48: client id, local model id, net model id.
class s2cEvtAddModelConMsg : public SceneMessage {
public:
    s2cEvtAddModelConMsg() : SceneMessage(kAddModelCon) {}
    s2cEvtAddModelConMsg(std::int32_t client, std::int32_t local, std::int32_t net)
        : SceneMessage(kAddModelCon), clientId(client), localId(local), netId(net)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t clientId = 0;
    std::int32_t localId = 0;
    std::int32_t netId = 0;
};

/// 43 and 49: client id, net model id.
class RemoveModelMsg : public SceneMessage {
public:
    RemoveModelMsg(id_type id, std::int32_t client, std::int32_t net) : SceneMessage(id), clientId(client), netId(net)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
};

class c2sEvtRemoveModelMsg : public RemoveModelMsg {
public:
    c2sEvtRemoveModelMsg(std::int32_t client = 0, std::int32_t net = 0) : RemoveModelMsg(kRemoveModel, client, net) {}
};

class s2cEvtRemoveModelMsg : public RemoveModelMsg {
public:
    s2cEvtRemoveModelMsg(std::int32_t client = 0, std::int32_t net = 0) : RemoveModelMsg(kRemovedModel, client, net) {}
};

/// 44 and 50: client id, net model id, position at lock time, current position.
class MoveModelMsg : public SceneMessage {
public:
    explicit MoveModelMsg(id_type id) : SceneMessage(id) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    yake::math::Vector3 from;
    yake::math::Vector3 to;
};

class c2sEvtModelMoveMsg : public MoveModelMsg {
public:
    c2sEvtModelMoveMsg() : MoveModelMsg(kMoveModel) {}
};

class s2cEvtMoveModelMsg : public MoveModelMsg {
public:
    s2cEvtMoveModelMsg() : MoveModelMsg(kMovedModel) {}
};

/// 45 and 53: client id, net model id, scale.
class ScaleModelMsg : public SceneMessage {
public:
    explicit ScaleModelMsg(id_type id) : SceneMessage(id) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    float scale = 1;
};

class c2sEvtModelScaleMsg : public ScaleModelMsg {
public:
    c2sEvtModelScaleMsg() : ScaleModelMsg(kScaleModel) {}
};

class s2cEvtModelScaleMsg : public ScaleModelMsg {
public:
    s2cEvtModelScaleMsg() : ScaleModelMsg(kScaledModel) {}
};

/// 46 and 54: client id, net model id, orientation.
class RotateModelMsg : public SceneMessage {
public:
    explicit RotateModelMsg(id_type id) : SceneMessage(id) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    yake::math::Quaternion orientation;
};

class c2sEvtModelRotateMsg : public RotateModelMsg {
public:
    c2sEvtModelRotateMsg() : RotateModelMsg(kRotateModel) {}
};

class s2cEvtModelRotateMsg : public RotateModelMsg {
public:
    s2cEvtModelRotateMsg() : RotateModelMsg(kRotatedModel) {}
};

/// 51: shared scene name, header value, upload flag (0: upload the scene).
class s2cEvtClientAddSuccessMsg : public SceneMessage {
public:
    s2cEvtClientAddSuccessMsg() : SceneMessage(kClientAddSuccess) {}
    s2cEvtClientAddSuccessMsg(std::string scene, std::int32_t header, std::int32_t upload)
        : SceneMessage(kClientAddSuccess), sceneName(std::move(scene)), header(header), upload(upload)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string sceneName;
    std::int32_t header = 0;
    std::int32_t upload = 0;
};

/// A model of 52: net id, node name, pose, scale per axis; `locked` (first list
/// only) marks a removed model.
struct SceneModelRecord {
    std::int32_t netId = 0;
    std::string nodeName;
    yake::math::Vector3 position;
    yake::math::Quaternion orientation;
    yake::math::Vector3 scale{1, 1, 1};
    bool locked = false;
};

/// A house part's surface in 52 and 90: texture name and transform in metres.
struct SurfaceTexture {
    std::string textureName;
    float width = 1;
    float height = 1;
    float rotation = 0;
    float offsetU = 0;
    float offsetV = 0;
};

struct SceneSurfaceRecord {
    std::int32_t id = 0;
    std::string nodeName;
    SurfaceTexture texture;
};

/// 52: the shared scene's state. The counts travel beside the lists; packing
/// fails when one differs from its list's size.
class s2cEvtSceneDataMsg : public SceneMessage {
public:
    s2cEvtSceneDataMsg() : SceneMessage(kSceneData) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;
    /// Sets the three counts from the lists.
    void syncCounts();

    std::string sceneName;
    std::int32_t header = 0;
    std::int32_t modelCount = 0;
    std::vector<SceneModelRecord> models;
    std::int32_t addedCount = 0;
    std::vector<SceneModelRecord> added; // resource name in nodeName
    std::int32_t surfaceCount = 0;
    std::vector<SceneSurfaceRecord> surfaces;
};

/// 55 and 56: client id, net model id, static, casts shadows.
class PropertyChangeMsg : public SceneMessage {
public:
    explicit PropertyChangeMsg(id_type id) : SceneMessage(id) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    bool isStatic = false;
    bool castShadows = false;
};

class c2sEvtModelPropertyChangeMsg : public PropertyChangeMsg {
public:
    c2sEvtModelPropertyChangeMsg() : PropertyChangeMsg(kPropertyChange) {}
};

class s2cEvtModelPropertyChangeMsg : public PropertyChangeMsg {
public:
    s2cEvtModelPropertyChangeMsg() : PropertyChangeMsg(kPropertyChanged) {}
};

/// 57, 58 and 59: client id, net model id, lock (57, 58) or success (59).
class LockMsg : public SceneMessage {
public:
    LockMsg(id_type id, std::int32_t client, std::int32_t net, bool flag)
        : SceneMessage(id), clientId(client), netId(net), lock(flag)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    bool lock = false;
};

class c2sEvtModelLockAndUnlockMsg : public LockMsg {
public:
    c2sEvtModelLockAndUnlockMsg(std::int32_t client = 0, std::int32_t net = 0, bool lock = false)
        : LockMsg(kLockRequest, client, net, lock)
    {
    }
};

class s2cEvtModelLockAndUnlockMsg : public LockMsg {
public:
    s2cEvtModelLockAndUnlockMsg(std::int32_t client = 0, std::int32_t net = 0, bool lock = false)
        : LockMsg(kLockChanged, client, net, lock)
    {
    }
};

class s2cEvtModelLockResultMsg : public LockMsg {
public:
    s2cEvtModelLockResultMsg(std::int32_t client = 0, std::int32_t net = 0, bool success = false)
        : LockMsg(kLockResult, client, net, success)
    {
    }
};

/// 90: client id, net id of a house part, texture ("" removes it) and transform.
class EvtModelTextureChangeMsg : public SceneMessage {
public:
    EvtModelTextureChangeMsg() : SceneMessage(kTextureChange) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;
    bool sane() const override;

    std::int32_t clientId = 0;
    std::int32_t netId = 0;
    SurfaceTexture texture;
};

/// Value checks shared by client and server.
namespace netvalues {
bool finite(float v);
bool coordinate(const yake::math::Vector3& v);
bool scale(float s);
/// Non-zero and finite.
bool orientation(const yake::math::Quaternion& q);
/// A name without folder parts: not empty, no '/', '\\' or NUL, not "." or
/// "..", at most 299 bytes.
bool plainFileName(const std::string& name);
bool texture(const SurfaceTexture& t);
} // namespace netvalues

} // namespace collab
