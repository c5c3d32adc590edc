#pragma once

#include "scene3d/I3DSceneDraw.h"

#include <memory>
#include <string>

class ConfigManager;
class ISceneMag;
class MessageService;
class ScenePort;

// The services a scene needs outside the program (tools, benchmarks): the
// working folder entered, its folder table and configuration read, a bus,
// the scene port and a scene manager whose 3D side starts without a view.
// Message boxes go to stderr.
class SceneSession
{
public:
    SceneSession();
    ~SceneSession();

    // False (with a reason) when the folder cannot be used or graphics do
    // not start.
    bool start(const std::string& workFolder, const GraphicsStart& graphics, std::string& error);
    ISceneMag& scenes() { return *scenes_; }

private:
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<MessageService> bus_;
    std::unique_ptr<ScenePort> port_;
    std::unique_ptr<ISceneMag> scenes_;
};
