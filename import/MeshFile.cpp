#include "import/MeshFile.h"

#include "import/MeshCheck.h"
#include "platform/win/RegularFile.h"

#include <OgreDataStream.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Reda {

const char* const MeshFile::tempMeshName = "temp_time_exist_mesh";

namespace {

// The engine parts this library made itself, torn down at process exit:
// the root first (it frees the meshes), then the buffers they used.
struct HeadlessEngine {
    std::unique_ptr<Ogre::LogManager> log;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;

    ~HeadlessEngine()
    {
        root.reset();
        buffers.reset();
        log.reset();
    }
};

HeadlessEngine& engine()
{
    static HeadlessEngine e;
    return e;
}

// The engine drops a submesh's material name when no material of that name
// exists; this sees every name as it is read, in submesh order.
class NameCatcher : public Ogre::MeshSerializerListener {
public:
    std::vector<std::string> names;

    void processMaterialName(Ogre::Mesh*, Ogre::String* name) override { names.push_back(*name); }
    void processSkeletonName(Ogre::Mesh*, Ogre::String*) override {}
    void processMeshCompleted(Ogre::Mesh*) override {}
};

// A manual mesh filled by the serializer never counts as loaded, so the
// engine would not free what it holds: free it here.
void clearMesh(Ogre::Mesh& mesh)
{
    mesh.removeAllAnimations();
    mesh.removeAllPoses();
    mesh.freeEdgeList();
    mesh.removeLodLevels();
    mesh.clearBoneAssignments();
    while (mesh.getNumSubMeshes() != 0)
        mesh.destroySubMesh(static_cast<unsigned short>(mesh.getNumSubMeshes() - 1));
    delete mesh.sharedVertexData;
    mesh.sharedVertexData = nullptr;
}

void releaseTempMesh()
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MeshPtr mesh = meshes.getByName(MeshFile::tempMeshName, Ogre::RGN_DEFAULT);
    if (!mesh)
        return;
    clearMesh(*mesh);
    mesh.reset();
    meshes.remove(MeshFile::tempMeshName, Ogre::RGN_DEFAULT);
}

constexpr std::uintmax_t kMaxMeshBytes = std::uintmax_t(1) << 30;

// The engine's read of `bytes` into a fresh temporary mesh; null (with
// `error`) when the engine refuses them. Every engine exception stops here.
Ogre::MeshPtr engineRead(const std::string& bytes, NameCatcher& catcher, std::string& error)
{
    try {
        releaseTempMesh();
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(MeshFile::tempMeshName,
                                                                            Ogre::RGN_DEFAULT);
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(),
                                                              false, true));
        Ogre::MeshSerializer serializer;
        serializer.setListener(&catcher);
        serializer.importMesh(stream, mesh.get());
        if (catcher.names.size() != mesh->getNumSubMeshes()) {
            error = "submesh material names could not be read";
            releaseTempMesh();
            return Ogre::MeshPtr();
        }
        return mesh;
    } catch (const Ogre::Exception& e) {
        error = e.getDescription();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "the engine failed to read the mesh";
    }
    try {
        releaseTempMesh();
    } catch (...) {
    }
    return Ogre::MeshPtr();
}

// Bytes the engine has read once without harm in a child process.
std::string& provenBytes()
{
    static std::string bytes;
    return bytes;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Lets the engine read `bytes` once in a child process, within a time and
// memory limit. True when the child read them and reported their names.
bool probeInChild(const std::string& bytes, std::string& error)
{
    if (provenBytes() == bytes)
        return true;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "cannot start the mesh check";
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        error = "cannot start the mesh check";
        return false;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // What the engine says about a broken file is not for the user's terminal.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        // Room for what the file describes, not for a runaway allocation.
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_AS, &limit) == 0) {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            if (pages > 0) {
                const rlim_t want = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE))
                    + (rlim_t(1) << 30) + static_cast<rlim_t>(bytes.size()) * 8;
                if (limit.rlim_max == RLIM_INFINITY || want < limit.rlim_max)
                    limit.rlim_cur = want;
                ::setrlimit(RLIMIT_AS, &limit);
            }
        }
        NameCatcher catcher;
        std::string why;
        Ogre::MeshPtr mesh = engineRead(bytes, catcher, why);
        std::string report = mesh ? "ok\n" : "no\n" + why;
        _exit(writeAll(pipeFds[1], report) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(MeshFile::readSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p {pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        error = "the engine took longer than " + std::to_string(MeshFile::readSeconds) + " s to read the mesh";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the engine failed on the mesh";
        return false;
    }
    if (report.compare(0, 3, "ok\n") != 0) {
        error = report.size() > 3 ? report.substr(3) : "the engine cannot read the mesh";
        return false;
    }
    provenBytes() = bytes;
    return true;
}

// Checks `bytes` and reads them into a fresh temporary mesh; null (with
// `error`) on failure.
Ogre::MeshPtr readChecked(const std::string& bytes, NameCatcher& catcher, std::string& error, bool isolated)
{
    if (!MeshFile::startEngine(error))
        return Ogre::MeshPtr();
    if (!MeshCheck::check(bytes.data(), bytes.size(), error))
        return Ogre::MeshPtr();
    if (isolated && !probeInChild(bytes, error))
        return Ogre::MeshPtr();
    return engineRead(bytes, catcher, error);
}

// Reads the file `path` into a fresh temporary mesh; null (with `error`) on failure.
Ogre::MeshPtr readTempMesh(const std::string& path, NameCatcher& catcher, std::string& error)
{
    std::string bytes;
    if (!win::readWholeFile(path, bytes, error, kMaxMeshBytes))
        return Ogre::MeshPtr();
    Ogre::MeshPtr mesh = readChecked(bytes, catcher, error, true);
    if (!mesh)
        error = path + ": " + error;
    return mesh;
}

} // namespace

bool MeshFile::startEngine(std::string& error)
{
    try {
        HeadlessEngine& e = engine();
        if (!Ogre::Root::getSingletonPtr()) {
            if (!Ogre::LogManager::getSingletonPtr()) {
                e.log.reset(new Ogre::LogManager);
                e.log->createLog("Meshloom", true, false, true);
            }
            e.root.reset(new Ogre::Root("", "", ""));
        }
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
            e.buffers.reset(new Ogre::DefaultHardwareBufferManager);
        return true;
    } catch (const Ogre::Exception& ex) {
        error = ex.getDescription();
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    return false;
}

bool MeshFile::readMaterialNames(const std::string& path, std::vector<std::string>& names, std::string& error)
{
    NameCatcher catcher;
    Ogre::MeshPtr mesh = readTempMesh(path, catcher, error);
    if (!mesh)
        return false;
    mesh.reset();
    releaseTempMesh();
    names = catcher.names;
    return true;
}

bool MeshFile::readMaterialNamesFrom(const std::string& bytes, std::vector<std::string>& names,
                                     std::string& error, bool isolated)
{
    NameCatcher catcher;
    Ogre::MeshPtr mesh = readChecked(bytes, catcher, error, isolated);
    if (!mesh)
        return false;
    mesh.reset();
    releaseTempMesh();
    names = catcher.names;
    return true;
}

bool MeshFile::writeRenamed(const std::string& source, const std::vector<std::string>& newNames,
                            const std::string& target, std::string& error)
{
    NameCatcher catcher;
    Ogre::MeshPtr mesh = readTempMesh(source, catcher, error);
    if (!mesh)
        return false;
    if (newNames.size() != mesh->getNumSubMeshes()) {
        error = "one new material name per submesh is needed";
        mesh.reset();
        releaseTempMesh();
        return false;
    }
    // A submesh keeps a material name only when that material exists: make
    // the missing ones for the write and drop them again afterwards.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    std::vector<std::string> made;
    bool ok = false;
    try {
        for (std::size_t i = 0; i < newNames.size(); ++i) {
            if (!materials.getByName(newNames[i], Ogre::RGN_DEFAULT)) {
                materials.create(newNames[i], Ogre::RGN_DEFAULT);
                made.push_back(newNames[i]);
            }
            mesh->getSubMesh(static_cast<unsigned short>(i))->setMaterialName(newNames[i], Ogre::RGN_DEFAULT);
        }
        Ogre::MeshSerializer().exportMesh(mesh.get(), target, Ogre::Serializer::ENDIAN_NATIVE);
        ok = true;
    } catch (const Ogre::Exception& e) {
        error = target + ": " + e.getDescription();
    } catch (const std::exception& e) {
        error = target + ": " + e.what();
    }
    mesh.reset();
    releaseTempMesh();
    for (const std::string& name : made)
        materials.remove(name, Ogre::RGN_DEFAULT);
    return ok;
}

} // namespace Reda
