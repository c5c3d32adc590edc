/*
 * Sets up the scene environment for tools outside the program. start routes message boxes to
 * stderr and enters the working folder. It reads the folder's table and its optional
 * configuration, then builds the bus, the scene port and the scene manager and starts 3D graphics.
 * open runs start and then reads one library scene. The destructor releases the services in
 * reverse order and clears the message-box function.
 */
#include "scene3d/SceneSession.h"

#include "config/ConfigManager.h"
#include "bus/MessageService.h"
#include "folders/folderMag.h"
#include "platform/win/MessageBox.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ScenePort.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path)
{
    // A failed stat, such as for a missing path, counts as no folder; isFile below works the same
    // way.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

SceneSession::SceneSession() = default;

SceneSession::~SceneSession()
{
    // Released in the reverse order of creation, with the scene manager first, before the
    // message-box hook is cleared.
    scenes_.reset();
    port_.reset();
    bus_.reset();
    config_.reset();
    win::setMessageBoxFunction({});
}

bool SceneSession::start(const std::string& workFolder, const GraphicsStart& graphics, std::string& error,
                         IViewWindow* view)
{
    // Each box is printed and answered with OK, so no yes/no question ever gets a yes.
    win::setMessageBoxFunction([](const std::string& text, const std::string& caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return static_cast<int>(win::IDOK);
    });
    // realpath gives the absolute folder that the folder table is given; it allocates, hence the
    // free.
    char* resolved = isFolder(workFolder) ? realpath(workFolder.c_str(), nullptr) : nullptr;
    const std::string folder = resolved ? resolved : std::string();
    std::free(resolved);
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        error = workFolder + ": not a folder";
        return false;
    }
    // After chdir, the relative names folderMag.dat and Main.cfg are looked up in the working
    // folder.
    if (!isFile("folderMag.dat")) {
        error = workFolder + ": no folderMag.dat";
        return false;
    }
    // The folder table reports its reading on stdout: keep the tools' output clean.
    std::fflush(stdout);
    // stdout is flushed, duplicated, pointed at /dev/null for Init, then restored from the
    // duplicate; if dup or freopen fails, it is not restored.
    const int saved = dup(1);
    FILE* quiet = std::freopen("/dev/null", "w", stdout);
    folderMag::Instance().Init(folder, "folderMag.dat");
    std::fflush(stdout);
    if (quiet && saved >= 0)
        dup2(saved, 1);
    if (saved >= 0)
        close(saved);
    // The configuration is optional: without Main.cfg, config_ stays empty.
    if (isFile("Main.cfg"))
        config_ = std::make_unique<ConfigManager>("Main.cfg");
    bus_ = std::make_unique<MessageService>();
    port_ = std::make_unique<ScenePort>();
    scenes_ = std::make_unique<ISceneMag>();
    scenes_->get3DScene().setGraphicsStart(graphics);
    if (!scenes_->init3D(view)) {
        error = "graphics (" + graphics.mode + ") did not start";
        return false;
    }
    return true;
}

bool SceneSession::open(const std::string& workFolder, const GraphicsStart& graphics, const std::string& sceneName,
                        std::string& error)
{
    if (!start(workFolder, graphics, error))
        return false;
    if (!scenes_->openScene(sceneName)) {
        error = sceneName + ": cannot be read";
        return false;
    }
    return true;
}

void SceneSession::countModels(std::size_t& nodes, std::size_t& entities)
{
    nodes = entities = 0;
    I3DScene& scene = scenes_->get3DScene();
    for (yake::graphics::ISceneNode* node : scenes_->getAllSceneNodes()) {
        ++nodes;
        for (yake::graphics::IEntity* e : node->getAttachedEntities())
            entities += scene.isStandIn(e) ? 0 : 1;
    }
}
