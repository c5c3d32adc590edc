#pragma once

#include "scene3d/I3DSceneDraw.h"

#include <memory>
#include <string>

class ConfigManager;
class IViewWindow;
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
    // not start. With a view, the 3D side starts in its window.
    bool start(const std::string& workFolder, const GraphicsStart& graphics, std::string& error,
               IViewWindow* view = nullptr);
    // start, then the library scene opened; false (with a reason) when either fails.
    bool open(const std::string& workFolder, const GraphicsStart& graphics, const std::string& sceneName,
              std::string& error);
    // The models' nodes, and their entities that draw (stand-ins of missing meshes left out).
    void countModels(std::size_t& nodes, std::size_t& entities);
    ISceneMag& scenes() { return *scenes_; }

private:
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<MessageService> bus_;
    std::unique_ptr<ScenePort> port_;
    std::unique_ptr<ISceneMag> scenes_;
};
