/*
 * Builds the plan scene, the 3D scene and the net port that ties the 3D scene to shared editing,
 * then becomes the input collector's sink so that every view's input passes through onInput. A
 * mouse move may first complete a pending library drop, which opens a plan or scene, places a
 * model or records a picture, depending on the resource kind. openScene clears the current scene,
 * leaves a joined shared scene, parses the file through the scene port, then announces the scene
 * to collaborators and opens its house plan. saveScene writes through the same port. Server events
 * arrive through onNetEvent.
 */
#include "scene3d/ISceneMag.h"

#include "input/InputCollector.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "folders/folderMag.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/SceneNetPort.h"
#include "collab/ILogInNetService.h"
#include "collab/ISceneNetService.h"
#include "collab/SceneMessages.h"
#include "scene3d/net/SceneNetEvents.h"
#include "sceneio/Stagewell.h"

// The initializers run in declaration order, so scene3D_ exists before netPort_ takes a reference
// to it.
ISceneMag::ISceneMag()
    : scene2D_(std::make_unique<I2DScene>()), scene3D_(std::make_unique<I3DScene>()),
      netPort_(std::make_unique<SceneNetPort>(*scene3D_, *this))
{
    // The scene's net side is given the port only once both exist.
    scene3D_->net().setScene(netPort_.get());
    InputCollector::instance().setSink(this);
    // The subscription is deferred through the bus. When no bus exists here, this constructor
    // never registers the update-baked handler.
    if (MessageService* bus = MessageService::getInstance())
        bus->deferCall(this, &ISceneMag::registerMessages);
}

ISceneMag::~ISceneMag()
{
    // Clearing the sink leaves the input collector no pointer to the destroyed manager.
    InputCollector::instance().setSink(nullptr);
    if (MessageService* bus = MessageService::getInstance())
        bus->unregisterHandler(MSG_UPDATE_BAKED, this);
}

void ISceneMag::registerMessages()
{
    if (MessageService* bus = MessageService::getInstance())
        bus->subscribe(this, MSG_UPDATE_BAKED, &ISceneMag::onUpdateBaked);
}

int ISceneMag::onUpdateBaked(MessagePtr message)
{
    // Forwards the message to the 3D scene. The bus gets 1 for every such message.
    scene3D_->onUpdateBaked(message);
    return 1;
}

void ISceneMag::setRoamWalkHook(std::function<void()> hook)
{
    scene3D_->setRoamWalkHook(std::move(hook));
}

void ISceneMag::onInput(IInputMsg message)
{
    // The drop consumes the message only when a roam-view drop is refused or a scene replacement
    // is declined. Otherwise the same mouse move still goes on to its view.
    if (completeDrop(message))
        return;
    // Messages of any other view go nowhere.
    if (message.view == IInputMsg::VIEW_PLAN)
        scene2D_->dispatcher().dispatch(message);
    else if (message.view == IInputMsg::VIEW_3D)
        scene3D_->dispatcher().dispatch(message);
}

bool ISceneMag::completeDrop(const IInputMsg& message)
{
    // Only a mouse move completes a drop, and only while the library panel has left a state other
    // than none or consumed. Every path below ends in DROP_CONSUMED, so each drop completes once.
    if (message.kind != IInputMsg::MOUSE_MOVE || dropState == DROP_NONE || dropState == DROP_CONSUMED)
        return false;
    // kind stays 0 when the library or the resource's property is missing, and then falls to the
    // default case.
    int kind = 0;
    if (ResourceMag* library = ResourceMag::Instance())
        if (auto property = library->registry().getResourceProperty(dropResourceName))
            kind = property->getKind();
    I3DScene& scene = *scene3D_;
    // Kinds 1 to 4 (plan, scene, model and picture) are refused in roam view with a message.
    if (scene.viewMode == I3DScene::VIEW_ROAM && kind >= KIND_PLAN && kind <= KIND_PICTURE) {
        win::messageBox(kRoamDropText, kCaption, win::MB_OK);
        dropState = DROP_CONSUMED;
        return true;
    }
    // Each branch clears dropInProgress again, except a picture dropped on the 3D view. That case
    // leaves it set together with the pending picture.
    scene.dropInProgress = true;
    const std::string name = dropResourceName;
    switch (kind) {
    case KIND_PLAN:
        // The plan hook runs only when the plan was read.
        if (openPlanFile(name) && planOpenedHook_)
            planOpenedHook_();
        scene.dropInProgress = false;
        break;
    case KIND_SCENE:
        scene.dropInProgress = false;
        // The user is asked only when a scene counts as open. A no consumes the move and leaves
        // the scene untouched.
        if (isSceneOpen() && win::messageBox(kReplaceSceneQuestion, kCaption, win::MB_YESNO) == win::IDNO) {
            dropState = DROP_CONSUMED;
            return true;
        }
        // loadingEnded follows openScene whether it succeeded or not, so the loading state is
        // always closed.
        scene.loadingStarted();
        {
            const bool opened = openScene(name);
            scene.loadingEnded();
            if (opened && sceneOpenedHook_)
                sceneOpenedHook_();
        }
        break;
    case KIND_MODEL:
        if (message.view == IInputMsg::VIEW_3D) {
            // The chained assignment sets the placing marker, the selection and the drag target
            // all to -1 before the resource is placed.
            scene.placingMarker = scene.selectedModel = scene.dragModel = -1;
            scene.dropInProgress = false;
            scene.onResourceDropped(name);
        } else {
            scene.dropInProgress = false;
        }
        break;
    case KIND_PICTURE:
        if (message.view == IInputMsg::VIEW_3D) {
            // The picture is only recorded here, for the 3D scene to act on through pendingPicture
            // and pendingDropKind.
            scene.pendingPicture = name;
            scene.pendingDropKind = KIND_PICTURE;
        } else {
            scene.dropInProgress = false;
        }
        break;
    default:
        scene.dropInProgress = false;
        break;
    }
    dropState = DROP_CONSUMED;
    return false;
}

void ISceneMag::useLibraryFolders()
{
    // Scene documents and descriptions name each other by bare file name.
    folderMag& folders = folderMag::Instance();
    Tessel::ParseResourceCollection::setSearchFolders({folders.getFolder("resourcexml"), folders.getFolder("scene")});
}

bool ISceneMag::holdsWork() const
{
    // Nodes kept unplaced from a load count as work even when no model exists.
    if (!scene3D_->unplacedNodes().empty())
        return true;
    std::map<std::string, int> models, houseParts;
    scene3D_->listModelIds(models, houseParts);
    // Either map being non-empty means work. The maps are built only to be tested here.
    return !models.empty() || !houseParts.empty();
}

bool ISceneMag::openScene(const std::string& name)
{
    // Models left in a scene that was never opened would otherwise join the
    // opened one, and its next save would write them into its file.
    if (isSceneOpen()) {
        // The hook gets an empty name for a scene never named and otherwise the scene's name. A
        // false answer returns before anything is cleared.
        if (saveBeforeReplaceHook_ && !saveBeforeReplaceHook_(newScene ? std::string() : sceneName))
            return false;
        scene3D_->clearScene();
    }
    if (collaborating && joined) {
        // The shared scene is left before another one opens.
        scene3D_->net().send(collab::c2sEvtNetClientLeaveMsg(scene3D_->net().clientId()));
        // joined and the net's active flag are cleared together.
        joined = false;
        scene3D_->net().setActive(false);
    }
    // The state is reset before parsing, so a failed read leaves no scene open, newScene true and
    // no name.
    sceneOpen = false;
    newScene = true;
    sceneName.clear();
    useLibraryFolders();
    Daz::Stagewell* port = Daz::Stagewell::getSingletonPtr();
    const std::string path = folderMag::Instance().getFolder("scene") + name;
    // The physics bulk add brackets the parse, and endBulkAdd runs whether parsing succeeded or
    // not.
    scene3D_->physics().beginBulkAdd();
    // A missing scene port counts as a failed read.
    const bool parsed = port && port->parseScene(path);
    scene3D_->physics().endBulkAdd();
    if (!parsed) {
        // The port's last error is appended only when a port exists and the error is not empty.
        yake::logging::logger::instance().log(yake::logging::level_error, "Scene",
                                              "scene " + path + " not read"
                                                  + (port && !port->getLastError().empty() ? ": " + port->getLastError()
                                                                                           : std::string()));
        // What was made before the failure goes again.
        scene3D_->clearScene();
        win::messageBox(kSceneReadFailedText + name, kCaption, win::MB_OK);
        return false;
    }
    sceneOpen = true;
    newScene = false;
    sceneName = name;
    std::map<std::string, int> models, houseParts;
    // The ids are listed from the freshly parsed scene.
    scene3D_->listModelIds(models, houseParts);
    // Shared editing finds the models and house parts by their node names.
    scene3D_->net().setNameMaps(std::move(models), std::move(houseParts));
    // The server is told the scene name and password joined by "::", along with the current user's
    // name.
    if (collaborating)
        scene3D_->net().send(
            collab::c2sEvtNetClientAddMsg(name + "::" + collaborationPassword, collab::getCurrentUserName()));
    const std::string houseName = scene3D_->getHouseName();
    // A house plan that fails to open is reported by openPlanFile, but openScene still returns
    // true.
    if (!houseName.empty())
        openPlanFile(houseName);
    return true;
}

void ISceneMag::buildHouseFromPlan(const PlanModel& plan)
{
    // The saved roam pose is dropped before the new house is built.
    scene3D_->roamPoseSaved = false;
    scene3D_->buildHouseFromPlan(plan);
    sceneOpen = true;
}

bool ISceneMag::openPlanFile(const std::string& name)
{
    const std::string path = folderMag::Instance().getFolder("2dfile") + name;
    // The dirty flag is put back after a failed load, so a failed read leaves the document's dirty
    // state as it was.
    const bool wasDirty = scene2D_->document().dirty();
    if (!scene2D_->loadPlanFile(path)) {
        scene2D_->document().setDirty(wasDirty);
        win::messageBox(kPlanReadFailedText + path, kCaption, win::MB_OK);
        return false;
    }
    // planName and the plan path change only after a successful load.
    planName = name;
    scene2D_->setPlanPath(path);
    return true;
}

bool ISceneMag::saveScene(const std::map<std::string, std::string>& properties, const std::string& name,
                          const std::string& descName)
{
    Daz::Stagewell* port = Daz::Stagewell::getSingletonPtr();
    useLibraryFolders();
    folderMag& folders = folderMag::Instance();
    std::string scenePath, descPath;
    // Either name makes this a named save, and then both names must be non-empty. For example, a
    // scene name with an empty description name fails without calling the port.
    const bool named = !name.empty() || !descName.empty();
    if (named) {
        scenePath = folders.getFolder("scene") + name;
        descPath = folders.getFolder("resourcexml") + descName;
    }
    const bool saved = port && (!named || (!name.empty() && !descName.empty())) &&
                       port->saveScene(named, properties, scenePath, descPath);
    if (!saved) {
        yake::logging::logger::instance().log(yake::logging::level_error, "Scene",
                                              "scene " + (named ? scenePath : sceneName) + " not saved");
        win::messageBox(kSceneSaveFailedText, kCaption, win::MB_OK);
        return false;
    }
    // Only a named save renames the scene and ends its new state. A resave keeps both as they
    // were.
    if (named) {
        sceneName = name;
        newScene = false;
    }
    return true;
}

bool ISceneMag::init3D(IViewWindow* view)
{
    return scene3D_->init(view);
}

void ISceneMag::setSceneNetService(std::shared_ptr<collab::ISceneNetService> service)
{
    // The old connection is cut before the service changes. A null service leaves no handler
    // connected.
    netEvents_.disconnect();
    netService_ = std::move(service);
    // The scene's net gets a raw pointer, while netService_ keeps the service alive as long as it
    // is set.
    scene3D_->net().setService(netService_.get());
    if (netService_)
        netEvents_ = netService_->connectEventHandler(
            [this](unsigned id, const yake::net::NetEvent& event) { onNetEvent(id, event); });
}

void ISceneMag::leaveCollaboration()
{
    // The leave message goes out only when joined, but the flags are cleared either way.
    if (joined)
        scene3D_->net().send(collab::c2sEvtNetClientLeaveMsg(scene3D_->net().clientId()));
    joined = false;
    collaborating = false;
    scene3D_->net().setActive(false);
}

void ISceneMag::onNetEvent(unsigned id, const yake::net::NetEvent& event)
{
    SceneNetEvents::handle(scene3D_->net(), *netPort_, id, event);
}

void ISceneMag::scaleModel(int id, float factor)
{
    scene3D_->scaleModel(id, factor);
}

std::vector<yake::graphics::ISceneNode*> ISceneMag::getAllSceneNodes()
{
    std::vector<yake::graphics::ISceneNode*> nodes;
    scene3D_->collectModelNodes(nodes);
    return nodes;
}
