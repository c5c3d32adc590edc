/*
 * Keeps the server's shared-scene state apart from the network. clients_ maps each logged-in peer
 * to a client id and at most one scene key, and scenes_ maps each key to its members, models,
 * surfaces and locks. onEvent is the single entry for client messages: it handles talk, join and
 * leave, then checks scene events for a current scene, sane values and the sender's own id before
 * sceneEvent applies them and relays them through toOthers. A scene's first joiner uploads its
 * content, and later joiners wait until that upload before welcome and sendState give them the
 * state. Each rejection goes through refuse, which counts and logs it and sends nothing back.
 */
#include "tools/collab_server/SharedScenes.h"

#include <algorithm>

#include "collab/INetClientHost.h"
#include "collab/TalkMessages.h"

namespace collab_server {

using namespace collab;

namespace {

const char* const kLog = "SharedScenes";

// Each client id field the sender writes must be its own.
template <class T>
bool ownId(const yake::net::NetEvent& e, std::int32_t id)
{
    const auto* m = dynamic_cast<const T*>(&e);
    return m && m->clientId == id;
}

void erase(std::vector<SharedScenes::PeerId>& list, SharedScenes::PeerId peer)
{
    // Removes every occurrence of the peer, not just the first.
    list.erase(std::remove(list.begin(), list.end(), peer), list.end());
}

} // namespace

std::int32_t SharedScenes::clientIdOf(PeerId peer) const
{
    auto it = clients_.find(peer);
    // Client ids start at 1, so 0 never names a logged-in client.
    return it == clients_.end() ? 0 : it->second.id;
}

void SharedScenes::refuse(PeerId peer, const std::string& why)
{
    // The peer gets no answer. Only the counter, read by refusals(), and the log record the
    // refusal.
    ++refusals_;
    logInfo(kLog, "peer " + std::to_string(peer) + ": refused: " + why);
}

void SharedScenes::logIn(PeerId peer, const std::string& user)
{
    // A second login of the same peer first ends the old session, so the others see a disconnect
    // and then a new client with a new id.
    if (clients_.count(peer))
        logOut(peer);
    Client client;
    // Ids only grow and are never reused within one SharedScenes.
    client.id = nextClientId_++;
    client.user = user.substr(0, kMaxName);
    s2cEvtClientListMsg list;
    list.ownId = client.id;
    // The loop runs before the newcomer is inserted, so its list holds only the others and it gets
    // no new-client message about itself.
    for (const auto& other : clients_) {
        list.clients.emplace_back(other.second.id, other.second.user);
        send_(other.first, s2cEvtNewClientMsg(other.second.id, client.id, client.user), kTalkChannel);
    }
    clients_[peer] = client;
    send_(peer, list, kTalkChannel);
    logInfo(kLog, "client " + std::to_string(client.id) + " is '" + client.user + "'");
}

void SharedScenes::logOut(PeerId peer)
{
    auto it = clients_.find(peer);
    if (it == clients_.end())
        return;
    // leave runs while the client is still registered, so its locks are freed and its scene is
    // told before the erase.
    leave(peer, it->second);
    const std::int32_t id = it->second.id;
    clients_.erase(it);
    // The disconnect goes to every remaining client, whether it shares a scene or not.
    for (const auto& other : clients_)
        send_(other.first, s2cEvtClientDisconnectMsg(other.second.id, id), kTalkChannel);
}

void SharedScenes::onEvent(PeerId peer, const yake::net::NetEvent& event)
{
    auto it = clients_.find(peer);
    if (it == clients_.end()) {
        // Every event before a login is refused, talk and join included.
        refuse(peer, "event " + std::to_string(event.id()) + " before a login");
        return;
    }
    Client& client = it->second;
    switch (event.id()) {
    case kTalkRequest:
        // The type check guards the static_cast inside talk.
        if (dynamic_cast<const c2sEvtTalkMsg*>(&event))
            talk(peer, client, event);
        return;
    case kClientAdd:
        if (const auto* m = dynamic_cast<const c2sEvtNetClientAddMsg*>(&event))
            join(peer, client, *m);
        return;
    case kClientLeave:
        leave(peer, client); // always the sender, whatever id it names
        return;
    default:
        break;
    }
    auto scene = scenes_.find(client.sceneKey);
    // An empty key means no scene. A key whose scene is gone is refused the same way.
    if (client.sceneKey.empty() || scene == scenes_.end()) {
        refuse(peer, "scene event " + std::to_string(event.id()) + " outside a scene");
        return;
    }
    const auto* message = dynamic_cast<const SceneMessage*>(&event);
    // An event that is no SceneMessage at all is refused here too.
    if (!message || !message->sane()) {
        refuse(peer, "scene event " + std::to_string(event.id()) + " with values out of range");
        return;
    }
    sceneEvent(peer, client, scene->second, event);
}

void SharedScenes::join(PeerId peer, Client& client, const c2sEvtNetClientAddMsg& m)
{
    // kMaxJoinKey allows at most 1024 bytes.
    if (m.joinKey.empty() || m.joinKey.size() > kMaxJoinKey) {
        refuse(peer, "join key empty or over 1 KiB");
        return;
    }
    // The client leaves its current scene first. If it rejoins the key of a scene it was alone in,
    // leave erases that scene, emplace creates an empty one, and the client becomes its uploader
    // again.
    leave(peer, client);
    // The name is the part before the first "::": "Kitchen::42" gives "Kitchen", and a key without
    // "::" is its own name.
    const std::string name = m.joinKey.substr(0, m.joinKey.find("::"));
    // emplace leaves an existing scene untouched and only creates a missing one.
    auto inserted = scenes_.emplace(m.joinKey, Scene());
    Scene& scene = inserted.first->second;
    scene.name = name.substr(0, kMaxName);
    client.sceneKey = m.joinKey;
    scene.members.push_back(peer);
    // The account's name counts, not the one the message gives.
    logInfo(kLog, "'" + client.user + "' (client " + std::to_string(client.id) + ") joins scene '" + scene.name + "'");
    // There are three cases. After the upload a joiner gets the state at once. With no uploader
    // the joiner becomes the uploader. Otherwise it waits for the upload.
    if (scene.uploaded) {
        welcome(peer, scene, false);
    } else if (!scene.hasUploader) {
        scene.uploader = peer;
        scene.hasUploader = true;
        welcome(peer, scene, true);
    } else {
        scene.waiting.push_back(peer);
    }
}

void SharedScenes::welcome(PeerId peer, Scene& scene, bool upload)
{
    // The last argument is 0 for the uploader and 1 for a joiner that is about to receive the
    // state.
    send_(peer, s2cEvtClientAddSuccessMsg(scene.name, clientIdOf(peer), upload ? 0 : 1), kSceneChannel);
    if (!upload)
        sendState(peer, scene);
}

void SharedScenes::sendState(PeerId peer, Scene& scene)
{
    s2cEvtSceneDataMsg data;
    data.sceneName = scene.name;
    // The header carries the receiving client's id.
    data.header = clientIdOf(peer);
    for (const auto& m : scene.models) {
        SceneModelRecord r;
        r.netId = m.first;
        r.nodeName = m.second.name;
        r.position = m.second.position;
        r.orientation = m.second.orientation;
        r.scale = m.second.scale;
        // Uploaded models are always listed, with locked carrying whether they were removed. Added
        // models appear in the added list only while they are not removed.
        if (!m.second.added) {
            r.locked = m.second.removed;
            data.models.push_back(r);
        } else if (!m.second.removed) {
            data.added.push_back(r);
        }
    }
    for (const auto& s : scene.surfaces)
        data.surfaces.push_back(s.second);
    data.syncCounts();
    send_(peer, data, kSceneChannel);
    // Lock notices follow the scene data, so the receiver knows each model first. They cover only
    // held locks on live models.
    for (const auto& m : scene.models) {
        if (m.second.holder == 0 || m.second.removed)
            continue;
        send_(peer, s2cEvtModelLockAndUnlockMsg(m.second.holder, m.first, true), kSceneChannel);
    }
}

void SharedScenes::upload(PeerId peer, Client& client, Scene& scene, const s2cEvtSceneDataMsg& m)
{
    // Only the uploader chosen in join or leave may upload, and only once.
    if (scene.uploaded || !scene.hasUploader || scene.uploader != peer) {
        refuse(peer, "scene data from a client that does not upload");
        return;
    }
    // The limit counts models and surfaces together. A client upload must carry no added models.
    if (m.models.size() + m.surfaces.size() > kMaxModels || !m.added.empty()) {
        refuse(peer, "scene data over the limits or with added models");
        return;
    }
    s2cEvtSceneDataMsg back;
    back.sceneName = scene.name;
    back.header = client.id;
    // Records are copied so the reply can carry the server's ids. A record with an overlong name
    // is skipped without a refusal and is missing from the reply.
    for (SceneModelRecord r : m.models) {
        if (r.nodeName.size() > kMaxName)
            continue;
        Model model;
        model.name = r.nodeName;
        model.position = r.position;
        model.orientation = r.orientation;
        model.orientation.normalise();
        model.scale = r.scale;
        // Models and surfaces draw from the same nextId, so their ids never collide. For example,
        // two models and one surface get 1, 2 and 3.
        r.netId = scene.nextId++;
        r.orientation = model.orientation;
        r.locked = false;
        scene.models[r.netId] = model;
        back.models.push_back(r);
    }
    for (SceneSurfaceRecord s : m.surfaces) {
        if (s.nodeName.size() > kMaxName)
            continue;
        s.id = scene.nextId++;
        scene.surfaces[s.id] = s;
        back.surfaces.push_back(s);
    }
    back.syncCounts();
    scene.uploaded = true;
    send_(peer, back, kSceneChannel);
    // The waiting list is emptied before the welcomes, so no welcomed peer stays listed as
    // waiting.
    std::vector<PeerId> waiting;
    waiting.swap(scene.waiting);
    for (PeerId w : waiting)
        welcome(w, scene, false);
}

SharedScenes::Model* SharedScenes::held(PeerId peer, Client& client, Scene& scene, std::int32_t netId)
{
    auto it = scene.models.find(netId);
    // A removed model counts as unknown.
    if (it == scene.models.end() || it->second.removed) {
        refuse(peer, "unknown model " + std::to_string(netId));
        return nullptr;
    }
    // holder stores a client id, not a peer id.
    if (it->second.holder != client.id) {
        refuse(peer, "edit of model " + std::to_string(netId) + " without its lock");
        return nullptr;
    }
    return &it->second;
}

void SharedScenes::toOthers(const Scene& scene, PeerId except, const yake::net::NetEvent& event)
{
    // Without sendMany_, each other member gets its own send.
    if (!sendMany_) {
        for (PeerId p : scene.members)
            if (p != except)
                send_(p, event, kSceneChannel);
        return;
    }
    std::vector<PeerId> others;
    others.reserve(scene.members.size());
    for (PeerId p : scene.members)
        if (p != except)
            others.push_back(p);
    // sendMany_ is never called with an empty list.
    if (!others.empty())
        sendMany_(others, event, kSceneChannel);
}

void SharedScenes::sceneEvent(PeerId peer, Client& client, Scene& scene, const yake::net::NetEvent& event)
{
    const std::int32_t id = client.id;
    bool own = true;
    switch (event.id()) {
    case kAddModel: own = ownId<AddModelMsg>(event, id); break;
    case kRemoveModel: own = ownId<RemoveModelMsg>(event, id); break;
    case kMoveModel: own = ownId<MoveModelMsg>(event, id); break;
    case kScaleModel: own = ownId<ScaleModelMsg>(event, id); break;
    case kRotateModel: own = ownId<RotateModelMsg>(event, id); break;
    case kPropertyChange: own = ownId<PropertyChangeMsg>(event, id); break;
    case kLockRequest: own = ownId<LockMsg>(event, id); break;
    case kTextureChange: own = ownId<EvtModelTextureChangeMsg>(event, id); break;
    // Scene data has no client id to check, only its type.
    case kSceneData: own = dynamic_cast<const s2cEvtSceneDataMsg*>(&event) != nullptr; break;
    default:
        refuse(peer, "event " + std::to_string(event.id()) + " is not for the server");
        return;
    }
    if (!own) {
        refuse(peer, "event " + std::to_string(event.id()) + " names another client");
        return;
    }
    if (event.id() == kSceneData) {
        upload(peer, client, scene, static_cast<const s2cEvtSceneDataMsg&>(event));
        return;
    }
    // Every edit needs the scene's upload first. Before that, only the upload itself gets through.
    if (!scene.uploaded) {
        refuse(peer, "scene event before the scene's upload");
        return;
    }
    switch (event.id()) {
    case kAddModel: {
        const auto& m = static_cast<const AddModelMsg&>(event);
        // The check uses >= because the new model would be one more.
        if (scene.models.size() + scene.surfaces.size() >= kMaxModels) {
            refuse(peer, "scene full");
            return;
        }
        Model model;
        model.name = m.resourceName;
        model.added = true;
        model.position = m.position;
        model.orientation = m.orientation;
        model.orientation.normalise();
        model.scale = yake::math::Vector3(m.scale);
        const std::int32_t netId = scene.nextId++;
        scene.models[netId] = model;
        // The sender learns which netId replaces its own modelId, and the others get the model
        // under that netId.
        send_(peer, s2cEvtAddModelConMsg(id, m.modelId, netId), kSceneChannel);
        s2cEvtAddModelMsg relay;
        relay.modelId = netId;
        relay.clientId = id;
        relay.resourceName = model.name;
        relay.position = model.position;
        relay.orientation = model.orientation;
        relay.scale = m.scale;
        toOthers(scene, peer, relay);
        return;
    }
    case kRemoveModel: {
        const auto& m = static_cast<const RemoveModelMsg&>(event);
        if (Model* model = held(peer, client, scene, m.netId)) {
            model->removed = true;
            // No unlock notice is sent, since the relayed removal implies it.
            model->holder = 0; // a removed model's lock is gone with it
            toOthers(scene, peer, s2cEvtRemoveModelMsg(id, m.netId));
        }
        return;
    }
    case kMoveModel: {
        const auto& m = static_cast<const MoveModelMsg&>(event);
        if (Model* model = held(peer, client, scene, m.netId)) {
            // Only the target position is kept, and from is relayed as the sender gave it.
            model->position = m.to;
            s2cEvtMoveModelMsg relay;
            relay.clientId = id;
            relay.netId = m.netId;
            relay.from = m.from;
            relay.to = m.to;
            toOthers(scene, peer, relay);
        }
        return;
    }
    case kScaleModel: {
        const auto& m = static_cast<const ScaleModelMsg&>(event);
        if (Model* model = held(peer, client, scene, m.netId)) {
            model->scale = yake::math::Vector3(m.scale);
            s2cEvtModelScaleMsg relay;
            relay.clientId = id;
            relay.netId = m.netId;
            relay.scale = m.scale;
            toOthers(scene, peer, relay);
        }
        return;
    }
    case kRotateModel: {
        const auto& m = static_cast<const RotateModelMsg&>(event);
        if (Model* model = held(peer, client, scene, m.netId)) {
            model->orientation = m.orientation;
            model->orientation.normalise();
            s2cEvtModelRotateMsg relay;
            relay.clientId = id;
            relay.netId = m.netId;
            relay.orientation = model->orientation;
            toOthers(scene, peer, relay);
        }
        return;
    }
    case kPropertyChange: {
        const auto& m = static_cast<const PropertyChangeMsg&>(event);
        // Nothing of a property change is stored, so sendState does not carry it to later joiners.
        if (held(peer, client, scene, m.netId)) {
            s2cEvtModelPropertyChangeMsg relay;
            relay.clientId = id;
            relay.netId = m.netId;
            relay.isStatic = m.isStatic;
            relay.castShadows = m.castShadows;
            toOthers(scene, peer, relay);
        }
        return;
    }
    case kLockRequest:
        lock(peer, client, scene, static_cast<const LockMsg&>(event));
        return;
    case kTextureChange: {
        const auto& m = static_cast<const EvtModelTextureChangeMsg&>(event);
        // Texture changes name a surface by the netId it got at upload.
        auto surface = scene.surfaces.find(m.netId);
        if (surface == scene.surfaces.end()) {
            refuse(peer, "texture of " + std::to_string(m.netId) + ", not a surface of the scene");
            return;
        }
        surface->second.texture = m.texture;
        // Texture changes take no lock: what the sender was sent before (a
        // change of another, an echo of its own) may reach it after its own
        // later change. With every change sent to every member, the sender
        // too, each applies them in this order and ends with the scene's.
        toOthers(scene, kNoPeer, m);
        return;
    }
    default:
        return;
    }
}

void SharedScenes::lock(PeerId peer, Client& client, Scene& scene, const LockMsg& m)
{
    auto it = scene.models.find(m.netId);
    // A removed model is treated like an unknown one, for locking and for unlocking.
    const bool known = it != scene.models.end() && !it->second.removed;
    if (m.lock) {
        // Every request gets exactly one answer.
        const bool granted = known && (it->second.holder == 0 || it->second.holder == client.id);
        const bool fresh = granted && it->second.holder == 0;
        if (granted)
            it->second.holder = client.id;
        send_(peer, s2cEvtModelLockResultMsg(client.id, m.netId, granted), kSceneChannel);
        if (fresh)
            toOthers(scene, peer, s2cEvtModelLockAndUnlockMsg(client.id, m.netId, true));
        return;
    }
    // A bad unlock gets no answer, unlike a lock request.
    if (!known || it->second.holder != client.id) {
        refuse(peer, "unlock of model " + std::to_string(m.netId) + " it does not hold");
        return;
    }
    it->second.holder = 0;
    toOthers(scene, peer, s2cEvtModelLockAndUnlockMsg(client.id, m.netId, false));
}

void SharedScenes::freeLocks(const Client& client, Scene& scene, PeerId except)
{
    for (auto& m : scene.models) {
        if (m.second.holder != client.id)
            continue;
        m.second.holder = 0;
        // Each freed lock sends its own unlock notice.
        toOthers(scene, except, s2cEvtModelLockAndUnlockMsg(client.id, m.first, false));
    }
}

void SharedScenes::leave(PeerId peer, Client& client)
{
    if (client.sceneKey.empty())
        return;
    auto it = scenes_.find(client.sceneKey);
    // The key is cleared even when its scene is gone, so the client is in no scene afterwards.
    client.sceneKey.clear();
    if (it == scenes_.end())
        return;
    Scene& scene = it->second;
    erase(scene.members, peer);
    erase(scene.waiting, peer);
    // Locks are freed after the peer left members, so it gets none of the unlock notices.
    freeLocks(client, scene, peer);
    logInfo(kLog, "client " + std::to_string(client.id) + " leaves scene '" + scene.name + "'");
    // When the last member leaves, the scene is discarded with its models, and the next joiner of
    // that key uploads anew.
    if (scene.members.empty()) {
        scenes_.erase(it);
        return;
    }
    // If the uploader leaves before uploading, the oldest waiter takes over. With no waiter, the
    // next joiner becomes the uploader in join.
    if (!scene.uploaded && scene.hasUploader && scene.uploader == peer) {
        scene.hasUploader = false;
        if (!scene.waiting.empty()) {
            // The next joiner uploads instead.
            scene.uploader = scene.waiting.front();
            scene.hasUploader = true;
            scene.waiting.erase(scene.waiting.begin());
            welcome(scene.uploader, scene, true);
        }
    }
}

void SharedScenes::talk(PeerId peer, Client& client, const yake::net::NetEvent& event)
{
    const auto& m = static_cast<const c2sEvtTalkMsg&>(event);
    // The sender id must be the sender's own client id.
    if (m.senderId != client.id) {
        refuse(peer, "talk line naming another sender");
        return;
    }
    if (m.text.size() > kMaxTalkBytes) {
        refuse(peer, "talk line over 64 KiB");
        return;
    }
    // A target of -1 broadcasts to every other logged-in client, in any scene or in none.
    if (m.targetId == -1) {
        for (const auto& other : clients_)
            if (other.first != peer)
                send_(other.first, s2cEvtTalkMsg(client.id, other.second.id, true, m.text), kTalkChannel);
        return;
    }
    // A private line goes only to the first client with that id. A line to oneself ends as a
    // refusal for an unknown client.
    for (const auto& other : clients_) {
        if (other.second.id == m.targetId && other.first != peer) {
            send_(other.first, s2cEvtTalkMsg(client.id, m.targetId, false, m.text), kTalkChannel);
            return;
        }
    }
    refuse(peer, "talk line to unknown client " + std::to_string(m.targetId));
}

} // namespace collab_server
