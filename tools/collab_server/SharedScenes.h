#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collab/SceneMessages.h"
#include "platform/corelane/net/NetEvent.h"
#include "platform/corelane/net/SendOptions.h"
#include "sceneio/SceneLimits.h"

namespace collab_server {

/// The server's shared scenes and talk, apart from the network: logged-in
/// clients with their client ids, the scenes they joined by key, the models'
/// state and locks, and the chat relay. Every payload is checked; what is
/// refused is logged and the connection kept (PROTOCOL.md).
class SharedScenes {
public:
    using PeerId = yake::net::PeerId;
    using Send = std::function<void(PeerId, const yake::net::NetEvent&, yake::net::ChannelId)>;
    /// The same event to several peers (relays); unset: one Send each.
    using SendMany = std::function<void(const std::vector<PeerId>&, const yake::net::NetEvent&, yake::net::ChannelId)>;

    static constexpr std::size_t kMaxJoinKey = 1024;
    // Models and surfaces of a shared scene: the most models a client opens in a scene.
    static constexpr std::size_t kMaxModels = Daz::kMaxModelsPerScene;
    static constexpr std::size_t kMaxName = 299;

    explicit SharedScenes(Send send, SendMany sendMany = nullptr)
        : send_(std::move(send)), sendMany_(std::move(sendMany))
    {
    }

    /// A login gets the next client id, the list of the others (83); they get 82.
    void logIn(PeerId peer, const std::string& user);
    /// Logout or drop: leaves the scene (its locks freed) and tells all (84).
    void logOut(PeerId peer);
    void onEvent(PeerId peer, const yake::net::NetEvent& event);

    /// 0 when the peer is not logged in.
    std::int32_t clientIdOf(PeerId peer) const;
    bool loggedIn(PeerId peer) const { return clients_.count(peer) != 0; }
    std::size_t sceneCount() const { return scenes_.size(); }
    std::size_t refusals() const { return refusals_; }

private:
    struct Model {
        std::string name; // node name (uploaded) or resource name (added)
        bool added = false;
        bool removed = false;
        yake::math::Vector3 position;
        yake::math::Quaternion orientation;
        yake::math::Vector3 scale{1, 1, 1};
        std::int32_t holder = 0;
    };
    struct Scene {
        std::string name;
        std::vector<PeerId> members; // joined, in order
        std::vector<PeerId> waiting; // joined before the upload
        PeerId uploader = 0;
        bool hasUploader = false;
        bool uploaded = false;
        std::int32_t nextId = 1;
        std::map<std::int32_t, Model> models;
        std::map<std::int32_t, collab::SceneSurfaceRecord> surfaces;
    };
    struct Client {
        std::int32_t id = 0;
        std::string user;
        std::string sceneKey; // "" when in no scene
    };

    void refuse(PeerId peer, const std::string& why);
    void join(PeerId peer, Client& client, const collab::c2sEvtNetClientAddMsg& m);
    void leave(PeerId peer, Client& client);
    void welcome(PeerId peer, Scene& scene, bool upload);
    void upload(PeerId peer, Client& client, Scene& scene, const collab::s2cEvtSceneDataMsg& m);
    void sendState(PeerId peer, Scene& scene);
    void sceneEvent(PeerId peer, Client& client, Scene& scene, const yake::net::NetEvent& event);
    void lock(PeerId peer, Client& client, Scene& scene, const collab::LockMsg& m);
    void talk(PeerId peer, Client& client, const yake::net::NetEvent& event);
    /// The model the client holds, or null with the refusal logged.
    Model* held(PeerId peer, Client& client, Scene& scene, std::int32_t netId);
    /// No connection has this id: `toOthers(scene, kNoPeer, e)` reaches every member.
    static constexpr PeerId kNoPeer = 0;
    void toOthers(const Scene& scene, PeerId except, const yake::net::NetEvent& event);
    void freeLocks(const Client& client, Scene& scene, PeerId except);

    Send send_;
    SendMany sendMany_;
    std::int32_t nextClientId_ = 1;
    std::map<PeerId, Client> clients_;
    std::map<std::string, Scene> scenes_;
    std::size_t refusals_ = 0;
};

} // namespace collab_server
