#pragma once

#include "collab/NetEventRelay.h"

namespace collab {

/// The shared-scene service: registers the scene messages (40 to 59, 90),
/// re-emits 47 to 54, 56, 58, 59 and 90 to the scene manager and sends the
/// scene's messages on channel 3.
class ISceneNetService : public NetEventRelay {
public:
    ISceneNetService();
    void start(yake::net::IServiceHost& host) override;
    /// Registers the factories of the 21 scene messages on `connection`.
    static void registerMessages(yake::net::INetEventConnection& connection);
    /// Sends on channel 3; nothing without a started service.
    bool sendNetEvent(const yake::net::NetEvent& event) const { return send(event); }
};

} // namespace collab
