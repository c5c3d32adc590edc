#pragma once

#include "platform/corelane/IGraphicsSystem.h"
#include "platform/corelane/IWorld.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace HOUSE3D {
class OgreEngine;
}

namespace Ogre {
class Entity;
class RenderTarget;
class SceneNode;
class RenderWindow;
class Root;
} // namespace Ogre

namespace yake {
namespace graphics {
namespace ogre {

class OgreCamera;
class OgreEntity;
class OgreLight;
class OgreSceneNode;
class OgreViewport;
class EngineLogForwarder;

// A graphics world on OGRE: one scene manager, and by mode a render window
// inside the view's window, a render texture behind a hidden window, or no
// render target at all. It borrows a running engine or starts (and then
// owns) one. Every engine exception stops here and is logged.
class OgreWorld : public IWorld
{
public:
    OgreWorld();
    ~OgreWorld() override;

    // Starts the engine for the options; false (with a reason) when it cannot.
    bool start(const WorldOptions& options, std::string& error);

    ICamera* createCamera() override;
    IViewport* createViewport(ICamera* camera) override;
    ILight* createLight() override;
    ISceneNode* createSceneNode(const std::string& name, ISceneNode* parent) override;
    IEntity* createEntity(const std::string& meshName, bool lightMap) override;
    void destroySceneNode(ISceneNode* node) override;
    void destroyEntity(IEntity* entity) override;
    void destroyLight(ILight* light) override;
    void setAmbientLight(const math::Color& color) override;
    math::Color getAmbientLight() const override;
    void setDefaultTextureFiltering(int filter, unsigned anisotropy) override;
    bool render(math::Real timeStep) override;
    void resize(int width, int height) override;
    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    bool writeContentsToFile(const std::string& path) override;
    bool loadMaterialScript(const std::string& fileName) override;
    Ogre::SceneManager* getEngineSceneManager() const override { return mScene; }
    void runInEngineContext(const std::function<void()>& work) override;

private:
    bool startRenderSystem(std::string& error);
    void addResourceFolders();
    // Folders are indexed when added: files copied in since are found only
    // after the folders are indexed again.
    void reindexResources();
    bool resourceExists(const std::string& fileName);
    std::string makeName(const char* kind);
    void shutdown();

    WorldOptions mOptions;
    std::unique_ptr<HOUSE3D::OgreEngine> mEngine;
    Ogre::Root* mRoot = nullptr;
    std::unique_ptr<EngineLogForwarder> mLogForwarder;
    Ogre::SceneManager* mScene = nullptr;
    Ogre::RenderWindow* mWindow = nullptr;
    Ogre::RenderTarget* mTarget = nullptr;
    std::string mRenderTextureName;
    int mWidth = 0, mHeight = 0;
    // The engine's GL context once known (see ContextScope).
    void* mEngineContext = nullptr;
    unsigned long mCounter = 0;

    // Wrappers by their engine objects, so a scene of thousands of models
    // is taken down without a search per object.
    std::unordered_map<Ogre::SceneNode*, std::unique_ptr<OgreSceneNode>> mNodes;
    std::unordered_map<Ogre::Entity*, std::unique_ptr<OgreEntity>> mEntities;
    std::vector<std::unique_ptr<OgreLight>> mLights;
    std::vector<std::unique_ptr<OgreCamera>> mCameras;
    std::vector<std::unique_ptr<OgreViewport>> mViewports;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
