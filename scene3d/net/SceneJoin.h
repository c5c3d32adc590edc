#pragma once

#include <string>

#include "collab/SceneMessages.h"

class I3DSceneNet;
class INetScene;

/// Takes over the models of the shared scene at a join (52), so that the
/// joining scene holds exactly the shared scene's models at its poses. An
/// entry takes the local node of its name. A node name is the stored name
/// followed by a counter, and every opening of a saved scene adds one, so an
/// entry without a node of its name takes a local model of the same resource
/// (same name up to the trailing digits), the nearest first; an entry without
/// one is placed from its resource or fetched. Local models the shared scene
/// does not hold leave the scene (the file keeps them until the next save),
/// each with a log line.
class SceneJoin
{
public:
    static void takeOverModels(I3DSceneNet& net, INetScene& scene, const collab::s2cEvtSceneDataMsg& m);

    /// The name without its trailing digits: the resource of a node name.
    static std::string resourceStem(const std::string& name);
};
