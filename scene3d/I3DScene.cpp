/*
 * Starts the 3D scene and ties it to the resource library and the bus. init brings up graphics,
 * makes the scene the library's material script loader, wakes the view window and registers input.
 * The destructor drops the loader only if the library still points at this scene. Each redraw also
 * processes the bus.
 */
#include "scene3d/I3DScene.h"

#include "bus/MessageService.h"
#include "bus/WakeWindowMessage.h"
#include "platform/corelane/IWorld.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/IViewWindow.h"

I3DScene::I3DScene() = default;

I3DScene::~I3DScene()
{
    if (materialLoaderRegistered_) {
        ResourceMag* library = ResourceMag::Instance();
        // Another scene may have become the loader since; only this scene's own registration is
        // cleared.
        if (library->materialScriptLoader() == this)
            library->setMaterialScriptLoader(nullptr);
    }
    // The main frame's functions go before the rest of the scene.
    roamWalkHook_ = nullptr;
    dragModeEndHook_ = nullptr;
    loadingStartHook_ = nullptr;
    loadingEndHook_ = nullptr;
}

bool I3DScene::init(IViewWindow* view)
{
    const bool started = initGraphics(view);
    // The library's packages bring material scripts: they reach the engine from here on.
    if (started) {
        ResourceMag::Instance()->setMaterialScriptLoader(this);
        materialLoaderRegistered_ = true;
    }
    // The wake message is sent even when graphics failed, with a null object when there is no
    // view.
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<WakeWindowMessage>(view ? view->wakeObject() : nullptr));
    registerInputHandlers();
    return started;
}

int I3DScene::addModelByName(const std::string& resourceName)
{
    placedModelId = createModelFromResource(resourceName);
    return placedModelId;
}

yake::graphics::ISceneNode* I3DScene::createSceneNode(const yake::math::Vector3& position, const std::string& name,
                                                      const yake::math::Quaternion& orientation)
{
    return createModelNode(position, name, orientation);
}

void I3DScene::loadMaterialScript(const std::string& fileName)
{
    if (auto world = getWorld())
        world->loadMaterialScript(fileName);
}

void I3DScene::redraw()
{
    // Between roam walk steps only the bus is processed.
    if (!betweenWalkSteps())
        renderFrame();
    if (MessageService* bus = MessageService::getInstance())
        bus->processMessages();
}
