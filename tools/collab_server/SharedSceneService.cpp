/*
 * Connects SharedScenes to the running server. The constructor gives SharedScenes send callbacks
 * that forward to CollabServer. start registers the client message factories and subscribes one
 * handler that passes every scene and talk event to SharedScenes under mutex_. Finished logins
 * from the login service and peers leaving the server become logIn and logOut calls under the same
 * mutex. stop drops every subscription at once.
 */
#include "tools/collab_server/SharedSceneService.h"

#include "collab/MessageFactory.h"
#include "collab/TalkMessages.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"

namespace collab_server {

using namespace collab;

SharedSceneService::SharedSceneService(CollabServer& server, LogInServerService& logIn)
    : server_(server), logIn_(logIn),
      scenes_([&server](yake::net::PeerId peer, const yake::net::NetEvent& e,
                        yake::net::ChannelId channel) { server.send(peer, e, channel); },
              [&server](const std::vector<yake::net::PeerId>& peers, const yake::net::NetEvent& e,
                        yake::net::ChannelId channel) { server.sendToPeers(peers, e, channel); })
{
}

void SharedSceneService::start(yake::net::IServiceHost& host)
{
    // Without an event connection nothing is registered or subscribed, and the service stays
    // inert.
    auto connection = server_.eventConnection();
    if (!connection)
        return;
    // What clients send; the server's own messages need no factory here.
    registerMessage<c2sEvtNetClientAddMsg>(*connection, kClientAdd);
    registerMessage<c2sEvtNetClientLeaveMsg>(*connection, kClientLeave);
    registerMessage<c2sEvtAddModelMsg>(*connection, kAddModel);
    registerMessage<c2sEvtRemoveModelMsg>(*connection, kRemoveModel);
    registerMessage<c2sEvtModelMoveMsg>(*connection, kMoveModel);
    registerMessage<c2sEvtModelScaleMsg>(*connection, kScaleModel);
    registerMessage<c2sEvtModelRotateMsg>(*connection, kRotateModel);
    // Clients upload a scene's content with this server-named type, so it needs a factory too.
    registerMessage<s2cEvtSceneDataMsg>(*connection, kSceneData);
    registerMessage<c2sEvtModelPropertyChangeMsg>(*connection, kPropertyChange);
    registerMessage<c2sEvtModelLockAndUnlockMsg>(*connection, kLockRequest);
    registerMessage<EvtModelTextureChangeMsg>(*connection, kTextureChange);
    registerMessage<c2sEvtTalkMsg>(*connection, kTalkRequest);

    // The same handler serves every id and channel, so scene state only changes under mutex_, as
    // in afterLogIn and the peer-left callback.
    auto handler = [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId peer) {
        std::lock_guard<std::mutex> lock(mutex_);
        scenes_.onEvent(peer, *e);
    };
    for (auto id : {kClientAdd, kClientLeave, kAddModel, kRemoveModel, kMoveModel, kScaleModel, kRotateModel,
                    kSceneData, kPropertyChange, kLockRequest, kTextureChange})
        group_ += host.subscribeToNetEvent(id, kSceneChannel, handler);
    // Chat lines arrive on their own channel and reach the same onEvent dispatch.
    group_ += host.subscribeToNetEvent(kTalkRequest, kTalkChannel, handler);
    // After the login service's answer (93), which may wait for its hash.
    group_ += logIn_.connectLogInHandled([this](yake::net::PeerId peer) { afterLogIn(peer); });
    group_ += server_.connectPeerLeft([this](yake::net::PeerId peer) {
        std::lock_guard<std::mutex> lock(mutex_);
        scenes_.logOut(peer);
    });
}

void SharedSceneService::afterLogIn(yake::net::PeerId peer)
{
    // The user is read before the lock is taken. An empty name means the login failed, which ends
    // any earlier session of that peer. A peer that is already logged in keeps its client id.
    const std::string user = logIn_.userOf(peer);
    std::lock_guard<std::mutex> lock(mutex_);
    if (user.empty())
        scenes_.logOut(peer);
    else if (!scenes_.loggedIn(peer))
        scenes_.logIn(peer, user);
}

void SharedSceneService::stop()
{
    // Clearing the group disconnects every subscription made in start.
    group_.clear();
}

} // namespace collab_server
