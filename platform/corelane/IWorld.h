#pragma once

#include "platform/corelane/Color.h"

#include <functional>
#include <string>

namespace Ogre {
class SceneManager;
}

namespace yake {
namespace graphics {

class ICamera;
class IEntity;
class ILight;
class ISceneNode;
class IViewport;

// One graphics world: a scene with its factories, and the target it renders
// to. The world owns what it creates; objects live until destroyed or until
// the world goes. Failures are logged (channel "Graphics") and come back as
// null or false; no engine exception leaves the world.
class IWorld
{
public:
    virtual ~IWorld() = default;

    virtual ICamera* createCamera() = 0;
    virtual IViewport* createViewport(ICamera* camera) = 0;
    virtual ILight* createLight() = 0;
    // A node under that name (an empty name gets one made up); null when the
    // name is taken. A null parent puts it under the scene's root.
    virtual ISceneNode* createSceneNode(const std::string& name = std::string(), ISceneNode* parent = nullptr) = 0;
    // An entity of the mesh; lightMap marks the baked mesh (light-map
    // coordinates). Null when the mesh cannot be found or read.
    virtual IEntity* createEntity(const std::string& meshName, bool lightMap = false) = 0;
    // The node goes with its children; its entities and lights are detached, not destroyed.
    virtual void destroySceneNode(ISceneNode* node) = 0;
    // The entity is detached from its node and destroyed.
    virtual void destroyEntity(IEntity* entity) = 0;
    virtual void destroyLight(ILight* light) = 0;

    virtual void setAmbientLight(const math::Color& color) = 0;
    virtual math::Color getAmbientLight() const = 0;
    // Default texture filtering of new materials: filter 0 none, 1 bilinear,
    // 2 trilinear, 3 anisotropic; anisotropy level for the last.
    virtual void setDefaultTextureFiltering(int filter, unsigned anisotropy) = 0;

    // Renders one frame (timeStep in seconds); false when the world has no
    // target to render to.
    virtual bool render(math::Real timeStep) = 0;
    // The render target follows its window's new size.
    virtual void resize(int width, int height) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Writes the last frame as a picture (the format by the extension).
    virtual bool writeContentsToFile(const std::string& path) = 0;

    // Reads a material script from the world's resource folders.
    virtual bool loadMaterialScript(const std::string& fileName) = 0;

    // The engine's scene; null where there is no engine.
    virtual Ogre::SceneManager* getEngineSceneManager() const = 0;
    // Runs work that touches the engine directly (meshes, materials,
    // textures) with the engine's GL context current, giving the caller's
    // context back afterwards.
    virtual void runInEngineContext(const std::function<void()>& work) { work(); }
};

} // namespace graphics
} // namespace yake
