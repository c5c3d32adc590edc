#pragma once

#include "platform/corelane/net/NetEvent.h"

class I3DSceneNet;
class INetScene;

/// Applies the server's scene events to the local scene: what the scene
/// manager's onNetEvent hands on. Messages with hostile values and ids or
/// names not known here are logged and ignored.
class SceneNetEvents
{
public:
    static void handle(I3DSceneNet& net, INetScene& scene, unsigned id, const yake::net::NetEvent& event);
};
