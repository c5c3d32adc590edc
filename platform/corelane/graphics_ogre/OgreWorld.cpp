/*
 * Runs an OGRE scene for the framework. start checks the mode, borrows the running engine root or
 * starts one, forwards its critical log lines, builds the render target for the mode and a scene
 * manager, and indexes the resource folders. The create methods hand out wrappers that the world
 * owns, in maps keyed by engine object or in vectors, so a wrapper pointer stays valid until its
 * destroy call or shutdown. Most public calls that may touch GL open a ContextScope, so the
 * engine's GLX context is current during the call and the caller's comes back afterwards.
 * shutdown, also run by the destructor, checks each member before releasing it, so it also undoes
 * a start that failed part way.
 */
#include "platform/corelane/graphics_ogre/OgreWorld.h"

#include "platform/corelane/graphics_ogre/GraphicsLog.h"
#include "platform/corelane/graphics_ogre/OgreCamera.h"
#include "platform/corelane/graphics_ogre/OgreEntity.h"
#include "platform/corelane/graphics_ogre/OgreLight.h"
#include "platform/corelane/graphics_ogre/OgreMaths.h"
#include "platform/corelane/graphics_ogre/OgreSceneNode.h"
#include "platform/corelane/graphics_ogre/OgreViewport.h"

#include <Ogre.h>
#include "house3d/ogre/OgreEngine.h"


#include <RenderSystems/GL/OgreGLContext.h>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

// X11 and GLX last: their macros must not meet the engine's headers.
#include <GL/glx.h>

namespace yake {
namespace graphics {
namespace ogre {

namespace {

// Every resource folder, mesh lookup and material script uses this one engine resource group.
const char* const kGroup = "General";

// True only when stat succeeds and the path is a directory; a missing path, a plain file or a stat
// error all give false.
bool isFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves the entry whose pointer equals wrapper out of list and erases its slot, so the returned
// unique_ptr now owns it; with no match it returns null and list is unchanged. The remaining
// entries keep their order.
template <class T, class W>
std::unique_ptr<T> takeOut(std::vector<std::unique_ptr<T>>& list, W* wrapper)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& p) { return p.get() == wrapper; });
    if (it == list.end())
        return nullptr;
    std::unique_ptr<T> out = std::move(*it);
    list.erase(it);
    return out;
}

// Other GL users of the process (the windows' toolkit, a browser view) make
// their contexts current between two calls into the engine: every call that
// may touch GL makes the engine's context current first and gives the caller
// its own context back afterwards.
class ContextScope
{
public:
    // engineContext caches the engine's GLX context once it is known: making
    // a context current costs a round trip to the X server, so it is done
    // only when another context is current.
    ContextScope(Ogre::RenderWindow* window, void*& engineContext) : context_(glXGetCurrentContext())
    {
        // Needs both a window and a cached context; on the first call engineContext is still null,
        // so the full path below runs and fills it.
        if (window && engineContext && context_ == static_cast<GLXContext>(engineContext)) {
            context_ = nullptr; // the engine's already: nothing to give back
            return;
        }
        // The caller's display and drawables are saved only when it has a context; with none
        // current nothing is restored at the end, and the engine's context stays current.
        if (context_) {
            display_ = glXGetCurrentDisplay();
            draw_ = glXGetCurrentDrawable();
            read_ = glXGetCurrentReadDrawable();
        }
        // Without a window no context is made current: the scope only gives the caller's context
        // back when it ends.
        if (!window)
            return;
        Ogre::GLContext* engine = nullptr;
        // If the window yields no GL context, nothing is switched and the call runs in whatever
        // context is current.
        window->getCustomAttribute("GLCONTEXT", &engine);
        if (!engine)
            return;
        engine->setCurrent();
        // The context read after setCurrent is cached, which lets later scopes take the early
        // return at the top.
        engineContext = glXGetCurrentContext();
        // Already the engine's: nothing to give back (its display may be
        // closed by the time the scope ends, at shut-down).
        if (engineContext == context_)
            context_ = nullptr;
    }
    // Restores the caller's context with the drawables it had; it does nothing when none was
    // current or the engine's was current already.
    ~ContextScope()
    {
        if (display_ && context_)
            glXMakeContextCurrent(display_, draw_, read_, context_);
    }
    // Not copyable, so each scope restores the context once.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    // The caller's context to give back, or null when there is nothing to give back.
    GLXContext context_;
    Display* display_ = nullptr;
    GLXDrawable draw_ = 0, read_ = 0;
};

} // namespace

// The engine's errors go to the framework's log; the rest stays in the engine's.
class EngineLogForwarder : public Ogre::LogListener
{
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                       bool& skipThisMessage) override
    {
        // Only critical messages not marked to be skipped reach logError.
        if (level == Ogre::LML_CRITICAL && !skipThisMessage)
            logError(message);
    }
};

OgreWorld::OgreWorld() = default;

OgreWorld::~OgreWorld()
{
    // The same shutdown as a failed start, so an unstarted or half-started world is released too.
    shutdown();
}

bool OgreWorld::start(const WorldOptions& options, std::string& error)
{
    void* none = nullptr;
    // With no window this scope makes no context current; it only puts the caller's context back
    // when start returns, whatever starting the engine left current.
    const ContextScope scope(nullptr, none); // the caller's context comes back
    mOptions = options;
    // Only headless, window and offscreen are accepted; any other mode fails before the engine is
    // touched.
    const bool headless = options.mode == "headless";
    if (!headless && options.mode != "window" && options.mode != "offscreen") {
        error = "unknown graphics mode \"" + options.mode + "\"";
        return false;
    }
    // Window mode embeds the render window in the parent handle, so a zero handle fails here.
    if (options.mode == "window" && options.parentWindow == 0) {
        error = "window mode needs the view's window";
        return false;
    }
    try {
        // An engine root already running in the process is borrowed: mEngine stays null, and
        // resetting it in shutdown leaves that engine running.
        if (!Ogre::Root::getSingletonPtr()) {
            mEngine = headless ? HOUSE3D::OgreEngine::startHeadless("graphics.log", error)
                               : HOUSE3D::OgreEngine::startWithGL(NESTIVA_OGRE_PLUGIN_DIR, "graphics.log", error);
            if (!mEngine)
                return false;
            // The material manager is initialised here only when this world started a headless
            // engine itself.
            if (headless)
                Ogre::MaterialManager::getSingleton().initialise();
        }
        mRoot = Ogre::Root::getSingletonPtr();
        // The forwarder is added to the default log of whichever engine runs, borrowed or started;
        // shutdown removes it again.
        if (Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog()) {
            mLogForwarder = std::make_unique<EngineLogForwarder>();
            log->addListener(mLogForwarder.get());
        }
        // A failed render system start shuts down what was made so far, including an engine
        // started above.
        if (!headless && !startRenderSystem(error)) {
            shutdown();
            return false;
        }
        // Headless worlds get a scene manager too, so nodes, entities and lights work without a
        // target.
        mScene = mRoot->createSceneManager();
        addResourceFolders();
    } catch (const Ogre::Exception& e) {
        // Any engine exception from these steps becomes the error text and leaves the world shut
        // down.
        error = e.getDescription();
        shutdown();
        return false;
    }
    return true;
}

bool OgreWorld::startRenderSystem(std::string& error)
{
    // A root with no render system, or not initialised, cannot render, so window and offscreen
    // modes fail here.
    if (!mRoot->getRenderSystem() || !mRoot->isInitialised()) {
        error = "the running engine does not render";
        return false;
    }
    // Sizes below 1 become 1; for example a 0 by 600 request gives a 1 by 600 target.
    const int w = std::max(1, mOptions.width), h = std::max(1, mOptions.height);
    Ogre::NameValuePairList params;
    if (mOptions.mode == "window") {
        params["parentWindowHandle"] = std::to_string(mOptions.parentWindow);
        mWindow = mRoot->createRenderWindow(makeName("View"), w, h, false, &params);
        // Not auto-updated, so only render draws into it, when the caller asks.
        mWindow->setAutoUpdated(false);
        // In window mode the window itself is the target that render, resize and
        // writeContentsToFile use.
        mTarget = mWindow;
        mWidth = w;
        mHeight = h;
        return true;
    }
    // Offscreen: a hidden window holds the GL context, a texture takes the pictures.
    params["hidden"] = "true";
    // 1 by 1: this window only carries the context, and render never draws it since it is not a
    // render texture.
    mWindow = mRoot->createRenderWindow(makeName("Hidden"), 1, 1, false, &params);
    mWindow->setAutoUpdated(false);
    // The texture name is kept so that shutdown can remove it.
    mRenderTextureName = makeName("Offscreen");
    // No mipmaps, RGB bytes, usable as a render target; it lives in the internal resource group,
    // not in kGroup.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        mRenderTextureName, Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, static_cast<Ogre::uint>(w),
        static_cast<Ogre::uint>(h), 0, Ogre::PF_BYTE_RGB, Ogre::TU_RENDERTARGET);
    // The texture's render target becomes mTarget and is also kept out of auto update, so only
    // render draws it.
    mTarget = texture->getBuffer()->getRenderTarget();
    mTarget->setAutoUpdated(false);
    mWidth = w;
    mHeight = h;
    return true;
}

void OgreWorld::addResourceFolders()
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& folder : mOptions.resourceFolders) {
        // A missing folder is logged as info and skipped; it does not make start fail.
        if (!isFolder(folder)) {
            logInfo("resource folder " + folder + " is missing");
            continue;
        }
        try {
            // A folder the engine rejects is logged, and the folders after it are still added.
            groups.addResourceLocation(folder, "FileSystem", kGroup);
        } catch (const Ogre::Exception& e) {
            logError("resource folder " + folder + ": " + e.getDescription());
        }
    }
    try {
        // The group is initialised once, after all folders are added; a failure is logged and
        // start still succeeds.
        groups.initialiseResourceGroup(kGroup);
    } catch (const Ogre::Exception& e) {
        logError("resource group: " + e.getDescription());
    }
}

void OgreWorld::reindexResources()
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& folder : mOptions.resourceFolders) {
        if (!isFolder(folder))
            continue;
        try {
            // Removing and adding the location again makes the engine list the folder's files
            // anew.
            groups.removeResourceLocation(folder, kGroup);
            groups.addResourceLocation(folder, "FileSystem", kGroup);
        } catch (const Ogre::Exception& e) {
            logError("resource folder " + folder + ": " + e.getDescription());
        }
    }
}

// The cheap check comes first; only a miss pays for reindexing every folder and asking again. A
// mesh file copied in after start is missed once, then found after the reindex.
bool OgreWorld::resourceExists(const std::string& fileName)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceExists(kGroup, fileName))
        return true;
    reindexResources();
    return groups.resourceExists(kGroup, fileName);
}

// The counter only grows, so names are unique within this world: the first call gives
// yake/Camera/1, the next yake/Light/2.
std::string OgreWorld::makeName(const char* kind)
{
    return std::string("yake/") + kind + "/" + std::to_string(++mCounter);
}

// Lets callers make their own engine calls with the engine's context current; the caller's context
// comes back when work returns or throws.
void OgreWorld::runInEngineContext(const std::function<void()>& work)
{
    const ContextScope scope(mWindow, mEngineContext);
    work();
}

ICamera* OgreWorld::createCamera()
{
    const ContextScope scope(mWindow, mEngineContext);
    if (!mScene)
        return nullptr;
    try {
        Ogre::Camera* camera = mScene->createCamera(makeName("Camera"));
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
        // Each camera gets its own child node of the root, handed to the wrapper with it.
        node->attachObject(camera);
        mCameras.push_back(std::make_unique<OgreCamera>(camera, node));
        // Cameras are released only by shutdown, so this pointer stays valid until then.
        return mCameras.back().get();
    } catch (const Ogre::Exception& e) {
        logError("camera: " + e.getDescription());
        return nullptr;
    }
}

IViewport* OgreWorld::createViewport(ICamera* camera)
{
    const ContextScope scope(mWindow, mEngineContext);
    Ogre::Viewport* viewport = nullptr;
    // Without a target (headless) or an engine camera, a wrapper with no engine viewport is still
    // made and keeps its settings.
    if (mTarget && camera && camera->getEngineCamera()) {
        try {
            // The Z order is the count of viewports made so far: the first gets 0, the next 1.
            viewport = mTarget->addViewport(camera->getEngineCamera(), static_cast<int>(mViewports.size()));
        } catch (const Ogre::Exception& e) {
            logError("viewport: " + e.getDescription());
            return nullptr;
        }
    }
    mViewports.push_back(std::make_unique<OgreViewport>(viewport));
    // attachCamera stores the camera even when the engine viewport is null.
    mViewports.back()->attachCamera(camera);
    return mViewports.back().get();
}

ILight* OgreWorld::createLight()
{
    const ContextScope scope(mWindow, mEngineContext);
    if (!mScene)
        return nullptr;
    try {
        Ogre::Light* light = mScene->createLight(makeName("Light"));
        mLights.push_back(std::make_unique<OgreLight>(light));
        return mLights.back().get();
    } catch (const Ogre::Exception& e) {
        logError("light: " + e.getDescription());
        return nullptr;
    }
}

ISceneNode* OgreWorld::createSceneNode(const std::string& name, ISceneNode* parent)
{
    if (!mScene)
        return nullptr;
    // With no parent, or a parent without an engine node, the node goes under the root.
    Ogre::SceneNode* under = parent && parent->getEngineNode() ? parent->getEngineNode() : mScene->getRootSceneNode();
    try {
        // A taken name makes the engine throw: that is the rare case, so it is not looked up first.
        Ogre::SceneNode* node = name.empty() ? under->createChildSceneNode() : under->createChildSceneNode(name);
        // The slot is keyed by the engine node, which is how destroySceneNode and destroyEntity
        // find this wrapper again.
        auto& wrapper = mNodes[node];
        wrapper = std::make_unique<OgreSceneNode>(node);
        return wrapper.get();
    } catch (const Ogre::Exception& e) {
        logError("scene node " + name + ": " + e.getDescription());
        return nullptr;
    }
}

IEntity* OgreWorld::createEntity(const std::string& meshName, bool lightMap)
{
    // An empty mesh name or a missing scene gives null without a log line.
    if (!mScene || meshName.empty())
        return nullptr;
    auto& meshes = Ogre::MeshManager::getSingleton();
    // A mesh in memory already: an entity of it touches no GL. Otherwise the
    // mesh is read, with the engine's context current.
    Ogre::MeshPtr mesh = meshes.getByName(meshName, kGroup);
    // A mesh that is known but not loaded still has to be read, so it takes the slow path too.
    const bool loaded = mesh && mesh->isLoaded();
    std::optional<ContextScope> scope;
    if (!loaded) {
        // The scope lives in the optional until the method returns, covering the lookup and the
        // mesh read. Only a mesh the manager does not know at all is then checked on disk; a known
        // but unloaded one goes on to createEntity.
        scope.emplace(mWindow, mEngineContext);
        // Known or indexed meshes come at once; a file copied in since the
        // folders were indexed is found after indexing them again.
        if (!mesh && !resourceExists(meshName)) {
            logError("mesh " + meshName + " not found");
            return nullptr;
        }
    }
    try {
        // A loaded mesh is passed as the pointer, skipping the name lookup; otherwise the engine
        // finds and reads it by name.
        Ogre::Entity* entity = loaded ? mScene->createEntity(mesh) : mScene->createEntity(meshName);
        auto& wrapper = mEntities[entity];
        wrapper = std::make_unique<OgreEntity>(entity, lightMap);
        return wrapper.get();
    } catch (const Ogre::Exception& e) {
        logError("mesh " + meshName + ": " + e.getDescription());
        // A mesh that failed to load stays listed, unloaded: drop it so a
        // mended file is read again.
        try {
            // Errors while removing are swallowed: the failure is already logged and null is
            // returned either way.
            if (Ogre::MeshPtr failed = meshes.getByName(meshName, kGroup))
                meshes.remove(failed);
        } catch (const Ogre::Exception&) {
        }
        return nullptr;
    }
}

void OgreWorld::destroySceneNode(ISceneNode* node)
{
    const ContextScope scope(mWindow, mEngineContext);
    if (!node || !mScene)
        return;
    auto it = mNodes.find(node->getEngineNode());
    // Only the wrapper stored for its engine node is destroyed; a wrapper this world did not make
    // is ignored.
    if (it == mNodes.end() || it->second.get() != node)
        return;
    Ogre::SceneNode* engine = it->first;
    // Children first, so no wrapper is left over a destroyed engine node.
    std::vector<OgreSceneNode*> children;
    // Children are gathered before any is destroyed, so the engine's child list is not changed
    // while it is walked; only children this world wraps are gathered.
    for (Ogre::Node* child : engine->getChildren()) {
        auto c = mNodes.find(static_cast<Ogre::SceneNode*>(child));
        if (c != mNodes.end())
            children.push_back(c->second.get());
    }
    // Depth first: grandchildren go before their parents.
    for (OgreSceneNode* child : children)
        destroySceneNode(child);
    // The wrapper is moved out before erasing, so it lives to the end of the method for the detach
    // loop and the error message.
    std::unique_ptr<OgreSceneNode> owned = std::move(it->second);
    mNodes.erase(it);
    // getAttachedEntities returns a copy, so detaching inside the loop does not change the list
    // being walked.
    for (IEntity* entity : owned->getAttachedEntities())
        owned->detachEntity(entity);
    try {
        // detachAllObjects drops any engine object still on the node, wrapped or not, before the
        // node is destroyed.
        engine->detachAllObjects();
        mScene->destroySceneNode(engine);
    } catch (const Ogre::Exception& e) {
        logError("scene node " + owned->getName() + ": " + e.getDescription());
    }
}

void OgreWorld::destroyEntity(IEntity* entity)
{
    const ContextScope scope(mWindow, mEngineContext);
    if (!entity || !mScene)
        return;
    auto it = mEntities.find(entity->getEngineEntity());
    // Only the wrapper stored for its engine entity is destroyed; any other is ignored.
    if (it == mEntities.end() || it->second.get() != entity)
        return;
    std::unique_ptr<OgreEntity> owned = std::move(it->second);
    mEntities.erase(it);
    Ogre::Entity* engine = owned->getEngineEntity();
    // The node wrapper forgets the entity first, so it no longer lists an entity that is about to
    // be destroyed.
    if (Ogre::SceneNode* parent = engine->getParentSceneNode()) {
        auto n = mNodes.find(parent);
        if (n != mNodes.end())
            n->second->forgetEntity(owned.get());
    }
    try {
        // The wrapper itself is deleted after this, when owned goes out of scope.
        mScene->destroyEntity(engine);
    } catch (const Ogre::Exception& e) {
        logError("entity: " + e.getDescription());
    }
}

void OgreWorld::destroyLight(ILight* light)
{
    // A light of another implementation gives null and is ignored.
    auto* wrapper = dynamic_cast<OgreLight*>(light);
    if (!wrapper || !mScene)
        return;
    std::unique_ptr<OgreLight> owned = takeOut(mLights, wrapper);
    // A light this world does not own is left alone.
    if (owned)
        mScene->destroyLight(owned->engineLight());
}

void OgreWorld::setAmbientLight(const math::Color& color)
{
    if (mScene)
        mScene->setAmbientLight(toOgre(color));
}

math::Color OgreWorld::getAmbientLight() const
{
    // Without a scene this returns a default Color, and setAmbientLight does nothing.
    return mScene ? fromOgre(mScene->getAmbientLight()) : math::Color();
}

void OgreWorld::setDefaultTextureFiltering(int filter, unsigned anisotropy)
{
    const ContextScope scope(mWindow, mEngineContext);
    auto& materials = Ogre::MaterialManager::getSingleton();
    const Ogre::TextureFilterOptions options[] = {Ogre::TFO_NONE, Ogre::TFO_BILINEAR, Ogre::TFO_TRILINEAR,
                                                  Ogre::TFO_ANISOTROPIC};
    // filter is clamped to 0..3 for none, bilinear, trilinear, anisotropic: 7 gives anisotropic
    // and -1 gives none.
    materials.setDefaultTextureFiltering(options[std::clamp(filter, 0, 3)]);
    materials.setDefaultAnisotropy(anisotropy);
}

bool OgreWorld::render(math::Real timeStep)
{
    const ContextScope scope(mWindow, mEngineContext);
    // Headless worlds have no target and report false.
    if (!mTarget)
        return false;
    try {
        Ogre::FrameEvent event;
        // Both times get the caller's step, so frame listeners see the same value in each event.
        event.timeSinceLastEvent = timeStep;
        event.timeSinceLastFrame = timeStep;
        mRoot->_fireFrameStarted(event);
        // Render textures first (the floor reflection): the view samples
        // them, and only they are this world's targets besides the view.
        if (Ogre::RenderSystem* system = mRoot->getRenderSystem()) {
            std::vector<Ogre::RenderTarget*> textures;
            for (auto it = system->getRenderTargetIterator(); it.hasMoreElements();) {
                Ogre::RenderTarget* target = it.getNext();
                // Kept: active, auto-updated render textures other than mTarget; the offscreen
                // texture is mTarget and the hidden window is no texture, so neither is drawn
                // here.
                if (target != mTarget && target->isActive() && target->isAutoUpdated() &&
                    dynamic_cast<Ogre::RenderTexture*>(target))
                    textures.push_back(target);
            }
            // update(false) draws each texture without swapping buffers.
            for (Ogre::RenderTarget* texture : textures)
                texture->update(false);
        }
        // update(true) draws the view and swaps its buffers.
        mTarget->update(true);
        // The queued and ended events follow the drawing, after the started event sent before it.
        mRoot->_fireFrameRenderingQueued(event);
        mRoot->_fireFrameEnded(event);
        return true;
    } catch (const Ogre::Exception& e) {
        logError("render: " + e.getDescription());
        return false;
    }
}

void OgreWorld::resize(int width, int height)
{
    const ContextScope scope(mWindow, mEngineContext);
    // Only window mode resizes; offscreen keeps the texture size from start, and a zero or
    // negative size is ignored.
    if (!mWindow || mOptions.mode != "window" || width <= 0 || height <= 0)
        return;
    try {
        mWindow->resize(static_cast<unsigned>(width), static_cast<unsigned>(height));
        mWindow->windowMovedOrResized();
        // The sizes are read back from the window, so getWidth and getHeight give what the window
        // took rather than the request.
        mWidth = static_cast<int>(mWindow->getWidth());
        mHeight = static_cast<int>(mWindow->getHeight());
    } catch (const Ogre::Exception& e) {
        logError("resize: " + e.getDescription());
    }
}

bool OgreWorld::writeContentsToFile(const std::string& path)
{
    const ContextScope scope(mWindow, mEngineContext);
    if (!mTarget)
        return false;
    try {
        // Writes what the target holds, that is what the last render drew.
        mTarget->writeContentsToFile(path);
        return true;
    } catch (const Ogre::Exception& e) {
        logError("picture " + path + ": " + e.getDescription());
        return false;
    }
}

bool OgreWorld::loadMaterialScript(const std::string& fileName)
{
    const ContextScope scope(mWindow, mEngineContext);
    // resourceExists may reindex, so a script copied in after start is still found.
    if (!mScene || !resourceExists(fileName)) {
        logError("material script " + fileName + " not found");
        return false;
    }
    try {
        Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, kGroup);
        // The script's definitions are parsed into the same group that every other lookup here
        // uses.
        Ogre::MaterialManager::getSingleton().parseScript(stream, kGroup);
        return true;
    } catch (const Ogre::Exception& e) {
        logError("material script " + fileName + ": " + e.getDescription());
        return false;
    }
}

void OgreWorld::shutdown()
{
    const ContextScope scope(mWindow, mEngineContext);
    try {
        if (mScene) {
            // Every wrapped node is emptied before the scene manager is destroyed.
            for (const auto& node : mNodes)
                node.first->detachAllObjects();
            mRoot->destroySceneManager(mScene);
            mScene = nullptr;
        }
        // Wrappers are cleared after the scene manager, whether or not a scene existed.
        mNodes.clear();
        mEntities.clear();
        mLights.clear();
        mCameras.clear();
        mViewports.clear();
        if (!mRenderTextureName.empty()) {
            // The offscreen texture is removed by the name startRenderSystem kept.
            Ogre::TextureManager::getSingleton().remove(mRenderTextureName, Ogre::RGN_INTERNAL);
            mRenderTextureName.clear();
        }
        // mTarget is cleared before the window, which in window mode is the same object, is
        // destroyed.
        mTarget = nullptr;
        if (mWindow) {
            mRoot->destroyRenderTarget(mWindow);
            mWindow = nullptr;
        }
        // Locations are removed only when a root was reached and the folder exists, the same test
        // that decided whether it was added.
        for (const std::string& folder : mOptions.resourceFolders)
            if (mRoot && isFolder(folder))
                Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder, kGroup);
        // The forwarder leaves the log before mEngine.reset can stop the engine.
        if (mLogForwarder && Ogre::LogManager::getSingletonPtr())
            if (Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog())
                log->removeListener(mLogForwarder.get());
        mRoot = nullptr;
        // Only an engine this world started is reset here; a borrowed one keeps running.
        mEngine.reset();
    } catch (const Ogre::Exception& e) {
        // An exception stops the rest of shutdown and is logged; it never leaves the destructor.
        logError("shut-down: " + e.getDescription());
    }
}

} // namespace ogre
} // namespace graphics
} // namespace yake
