#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class DefaultHardwareBufferManager;
class DefaultTextureManager;
class GpuProgramManager;
class LogManager;
class Root;
} // namespace Ogre

namespace HOUSE3D {

class PictureCodec;

/// The one owner of the engine: `Ogre::Root` and the managers a run needs,
/// torn down in a safe order when it goes. Everything that uses the engine
/// (the house upload, the mesh reading of the import library, the 3D scene)
/// borrows a running one; nothing else creates or deletes a root.
class OgreEngine {
public:
    /// Without a render system: default hardware buffers, textures and GPU
    /// programs, so meshes and materials can be built, read and written.
    /// Null (with `error`) when the engine cannot start or one already runs.
    static std::unique_ptr<OgreEngine> startHeadless(const std::string& logName, std::string& error);
    /// With the GL render system and the picture codec, loaded by full path
    /// from `pluginDir`; the root is initialised without a window. Needs an
    /// X display. Null (with `error`) when it cannot start.
    static std::unique_ptr<OgreEngine> startWithGL(const std::string& pluginDir, const std::string& logName,
                                                   std::string& error);

    /// Loads the engine's picture codec from `pluginDir` (startWithGL does)
    /// and puts a decoder that refuses damaged files in front of it for
    /// every picture type the program's readers know. False (with `error`)
    /// when the codec cannot be loaded.
    bool loadPictureCodec(const std::string& pluginDir, std::string& error);

    ~OgreEngine();
    OgreEngine(const OgreEngine&) = delete;
    OgreEngine& operator=(const OgreEngine&) = delete;

    Ogre::Root& root() { return *root_; }
    /// True when a render system draws (startWithGL).
    bool rendering() const { return rendering_; }

private:
    class MeshLoadCheck;
    class FolderCheck;

    OgreEngine();
    bool startRoot(const std::string& logName, std::string& error);

    std::unique_ptr<Ogre::LogManager> log_;
    std::unique_ptr<Ogre::Root> root_;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
    std::unique_ptr<Ogre::DefaultTextureManager> textures_;
    std::unique_ptr<Ogre::GpuProgramManager> programs_;
    std::unique_ptr<MeshLoadCheck> meshCheck_;
    std::unique_ptr<FolderCheck> folderCheck_;
    std::vector<std::unique_ptr<PictureCodec>> pictureCodecs_;
    bool rendering_ = false;
};

} // namespace HOUSE3D
