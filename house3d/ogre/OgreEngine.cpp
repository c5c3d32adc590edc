#include "house3d/ogre/OgreEngine.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

namespace HOUSE3D {

namespace {

// Runs a start step; an engine exception becomes `error` and false.
template <typename Step>
bool guarded(Step step, std::string& error)
{
    try {
        return step();
    } catch (const Ogre::Exception& e) {
        error = e.getDescription();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

} // namespace

bool OgreEngine::startRoot(const std::string& logName, std::string& error)
{
    if (Ogre::Root::getSingletonPtr()) {
        error = "an engine is running already";
        return false;
    }
    // The engine's own log goes to a file only (no console output).
    if (!Ogre::LogManager::getSingletonPtr()) {
        log_ = std::make_unique<Ogre::LogManager>();
        log_->createLog(logName, true, false, true);
    }
    root_ = std::make_unique<Ogre::Root>("", "", "");
    return true;
}

std::unique_ptr<OgreEngine> OgreEngine::startHeadless(const std::string& logName, std::string& error)
{
    std::unique_ptr<OgreEngine> engine(new OgreEngine);
    const bool started = guarded(
        [&] {
            if (!engine->startRoot(logName, error))
                return false;
            engine->buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
            // Offline textures and programs, so materials keep their texture and
            // program names without a render system.
            engine->textures_ = std::make_unique<Ogre::DefaultTextureManager>();
            engine->programs_ = std::make_unique<Ogre::GpuProgramManager>();
            return true;
        },
        error);
    return started ? std::move(engine) : nullptr;
}

std::unique_ptr<OgreEngine> OgreEngine::startWithGL(const std::string& pluginDir, const std::string& logName,
                                                    std::string& error)
{
    std::unique_ptr<OgreEngine> engine(new OgreEngine);
    const bool started = guarded(
        [&] {
            if (!engine->startRoot(logName, error))
                return false;
            Ogre::Root& root = *engine->root_;
            root.loadPlugin(pluginDir + "/RenderSystem_GL.so");
            root.loadPlugin(pluginDir + "/Codec_STBI.so");
            Ogre::RenderSystem* gl = root.getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!gl) {
                error = "no GL render system in " + pluginDir;
                return false;
            }
            root.setRenderSystem(gl);
            root.initialise(false);
            engine->rendering_ = true;
            return true;
        },
        error);
    return started ? std::move(engine) : nullptr;
}

OgreEngine::~OgreEngine()
{
    // Materials hold textures and programs: drop them while their managers
    // live. The texture and program managers leave the resource groups
    // before the root deletes those; the buffers outlive the meshes the root
    // frees.
    if (root_ && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().removeAll();
    programs_.reset();
    textures_.reset();
    root_.reset();
    buffers_.reset();
    log_.reset();
}

} // namespace HOUSE3D
