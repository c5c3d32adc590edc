#pragma once

#include <mutex>

#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/IService.h"
#include "tools/collab_server/SharedScenes.h"

namespace collab_server {

class CollabServer;
class LogInServerService;

/// Shared scenes and talk on the running server: the login service's sessions
/// become clients, scene events (channel 3) and chat lines (channel 2) go to
/// SharedScenes, a client that goes away leaves.
class SharedSceneService : public yake::net::IService {
public:
    SharedSceneService(CollabServer& server, LogInServerService& logIn);

    void start(yake::net::IServiceHost& host) override;
    void stop() override;

private:
    void afterLogIn(yake::net::PeerId peer);

    CollabServer& server_;
    LogInServerService& logIn_;
    std::mutex mutex_;
    SharedScenes scenes_;
    yake::SignalConnectionGroup group_;
};

} // namespace collab_server
