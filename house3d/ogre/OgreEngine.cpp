#include "house3d/ogre/OgreEngine.h"

#include "house3d/ogre/PictureCodec.h"
#include "import/MeshCheck.h"
#include "platform/win/RegularFile.h"

#include <OgreArchiveManager.h>
#include <OgreCodec.h>
#include <OgreDataStream.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreFileSystem.h>
#include <OgreGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <QByteArray>
#include <QImageReader>
#include <QList>

#include <sys/stat.h>

#include <cstring>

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

// Largest mesh file the engine is given to read.
constexpr std::size_t kMaxMeshBytes = std::size_t(1) << 30;

// The path the engine's folder archive opens for `name`.
std::string pathIn(const Ogre::Archive& folder, const std::string& name)
{
    return folder.getName().empty() || (!name.empty() && name[0] == '/') ? name : folder.getName() + "/" + name;
}

// Why the file at `path` is no file to read (a FIFO, a folder, a device);
// empty for a regular file, and for a missing one, which the engine's own
// open refuses as before.
std::string whyNotAFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return win::whyNotRegularFile(path);
}

// A resource folder whose files are opened only when they are regular
// files. The engine's folder archive opens whatever a folder lists: a FIFO
// there would block the program in open() for good, a device would be read
// without end. Such an entry refuses to open (the load fails with the
// reason, as for a damaged file) and is left out of the script listings, so
// starting the resource group never opens it.
class CheckedFolder : public Ogre::Archive {
public:
    CheckedFolder(Ogre::Archive* folder, Ogre::FileSystemArchiveFactory& factory)
        : Archive(folder->getName(), folder->getType()), folder_(folder), factory_(factory)
    {
        mReadOnly = folder->isReadOnly();
    }
    ~CheckedFolder() override { factory_.Ogre::FileSystemArchiveFactory::destroyInstance(folder_); }
    CheckedFolder(const CheckedFolder&) = delete;
    CheckedFolder& operator=(const CheckedFolder&) = delete;

    bool isCaseSensitive() const override { return folder_->isCaseSensitive(); }
    void load() override { folder_->load(); }
    void unload() override { folder_->unload(); }
    bool isReadOnly() const override { return folder_->isReadOnly(); }
    Ogre::DataStreamPtr open(const Ogre::String& name, bool readOnly) const override
    {
        const std::string why = whyNotAFile(pathIn(*this, name));
        if (!why.empty())
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, why, "CheckedFolder::open");
        return folder_->open(name, readOnly);
    }
    Ogre::DataStreamPtr create(const Ogre::String& name) override { return folder_->create(name); }
    void remove(const Ogre::String& name) override { folder_->remove(name); }
    Ogre::StringVectorPtr list(bool recursive, bool dirs) const override { return folder_->list(recursive, dirs); }
    Ogre::FileInfoListPtr listFileInfo(bool recursive, bool dirs) const override
    {
        return filesOnly(folder_->listFileInfo(recursive, dirs), dirs);
    }
    Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive, bool dirs) const override
    {
        return folder_->find(pattern, recursive, dirs);
    }
    bool exists(const Ogre::String& name) const override { return folder_->exists(name); }
    time_t getModifiedTime(const Ogre::String& name) const override { return folder_->getModifiedTime(name); }
    Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive, bool dirs) const override
    {
        return filesOnly(folder_->findFileInfo(pattern, recursive, dirs), dirs);
    }

private:
    // The entries open through this archive; with files asked for, the
    // entries that are no files are dropped (and logged).
    Ogre::FileInfoListPtr filesOnly(Ogre::FileInfoListPtr list, bool dirs) const
    {
        if (!list)
            return list;
        Ogre::FileInfoList kept;
        for (Ogre::FileInfo& info : *list) {
            info.archive = this;
            const std::string why = dirs ? std::string() : whyNotAFile(pathIn(*this, info.filename));
            if (why.empty())
                kept.push_back(info);
            else
                Ogre::LogManager::getSingleton().logMessage("resource " + info.filename + " left out: " + why,
                                                            Ogre::LML_CRITICAL);
        }
        list->swap(kept);
        return list;
    }

    Ogre::Archive* folder_;
    Ogre::FileSystemArchiveFactory& factory_;
};

// Makes the engine's folders checked ones: in place of its own factory of
// folder archives, for every folder added from then on.
class CheckedFolderFactory : public Ogre::FileSystemArchiveFactory {
public:
    Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override
    {
        return OGRE_NEW CheckedFolder(FileSystemArchiveFactory::createInstance(name, readOnly), *this);
    }
    void destroyInstance(Ogre::Archive* archive) override { OGRE_DELETE archive; }

    // The archive manager keeps the first factory of a type; the table itself
    // is reached through a derived class to put this one in its place.
    struct Table : Ogre::ArchiveManager {
        static ArchiveFactoryMap& of(Ogre::ArchiveManager& manager) { return manager.*(&Table::mArchFactories); }
    };
    void install() { Table::of(Ogre::ArchiveManager::getSingleton())[getType()] = this; }
};

} // namespace

class OgreEngine::FolderCheck : public CheckedFolderFactory {};

// Every mesh the engine reads from its resource folders (scene models,
// markers, what the collision world and the bake take from the scene) goes
// through the mesh check first: the engine's reader takes a file cut short
// or with counts beyond its bytes as a smaller mesh without a word, so such a
// file must fail its load here, as a missing one does.
class OgreEngine::MeshLoadCheck : public Ogre::ResourceLoadingListener {
public:
    void resourceStreamOpened(const Ogre::String& name, const Ogre::String&, Ogre::Resource* resource,
                              Ogre::DataStreamPtr& stream) override
    {
        if (!stream || !dynamic_cast<Ogre::Mesh*>(resource))
            return;
        std::string bytes;
        char buffer[65536];
        while (!stream->eof()) {
            const std::size_t n = stream->read(buffer, sizeof buffer);
            if (n == 0)
                break;
            if (bytes.size() + n > kMaxMeshBytes)
                OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "mesh " + name + " is too large", "MeshLoadCheck");
            bytes.append(buffer, n);
        }
        std::string why;
        if (!Reda::MeshCheck::check(bytes.data(), bytes.size(), why))
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "mesh " + name + " is damaged: " + why, "MeshLoadCheck");
        auto* copy = OGRE_NEW Ogre::MemoryDataStream(name, bytes.size(), true);
        std::memcpy(copy->getPtr(), bytes.data(), bytes.size());
        stream = Ogre::DataStreamPtr(copy);
    }
};

OgreEngine::OgreEngine() = default;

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
    meshCheck_ = std::make_unique<MeshLoadCheck>();
    Ogre::ResourceGroupManager::getSingleton().setLoadingListener(meshCheck_.get());
    folderCheck_ = std::make_unique<FolderCheck>();
    folderCheck_->install();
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
            if (!engine->loadPictureCodec(pluginDir, error))
                return false;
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

bool OgreEngine::loadPictureCodec(const std::string& pluginDir, std::string& error)
{
    return guarded(
        [&] {
            root_->loadPlugin(pluginDir + "/Codec_STBI.so");
            const QList<QByteArray> readable = QImageReader::supportedImageFormats();
            for (const Ogre::String& type : Ogre::Codec::getExtensions()) {
                Ogre::Codec* codec = Ogre::Codec::getCodec(type);
                if (!dynamic_cast<Ogre::ImageCodec*>(codec) || dynamic_cast<PictureCodec*>(codec) ||
                    !readable.contains(QByteArray::fromStdString(type)))
                    continue;
                pictureCodecs_.push_back(std::make_unique<PictureCodec>(*codec));
                Ogre::Codec::unregisterCodec(codec);
                Ogre::Codec::registerCodec(pictureCodecs_.back().get());
            }
            return true;
        },
        error);
}

OgreEngine::~OgreEngine()
{
    // The engine's own codecs go back in place, so that its plug-in finds
    // and removes them when the root unloads it.
    for (const std::unique_ptr<PictureCodec>& codec : pictureCodecs_) {
        Ogre::Codec::unregisterCodec(codec.get());
        Ogre::Codec::registerCodec(&codec->engineCodec());
    }
    // Materials hold textures and programs: drop them while their managers
    // live. The texture and program managers leave the resource groups
    // before the root deletes those; the buffers outlive the meshes the root
    // frees.
    if (root_ && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().removeAll();
    programs_.reset();
    textures_.reset();
    if (root_)
        Ogre::ResourceGroupManager::getSingleton().setLoadingListener(nullptr);
    root_.reset();
    pictureCodecs_.clear();
    meshCheck_.reset();
    // The root's archive manager destroys its folders through this factory.
    folderCheck_.reset();
    buffers_.reset();
    log_.reset();
}

} // namespace HOUSE3D
