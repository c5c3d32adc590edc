#include "import/MeshFile.h"

#include "import/BoundedRun.h"
#include "import/MeshCheck.h"
#include "platform/win/RegularFile.h"

#include <OgreDataStream.h>
#include <OgreHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>

#include <memory>


namespace Reda {

const char* const MeshFile::tempMeshName = "temp_time_exist_mesh";

namespace {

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

// Lets the engine read `bytes` once in a bounded child process. True when
// the child read them without harm.
bool probeInChild(const std::string& bytes, std::string& error)
{
    if (provenBytes() == bytes)
        return true;
    const bool ok = BoundedRun::inChild(
        [&bytes](std::string& why) {
            NameCatcher catcher;
            return static_cast<bool>(engineRead(bytes, catcher, why));
        },
        MeshFile::readSeconds, error);
    if (ok)
        provenBytes() = bytes;
    return ok;
}

// Checks `bytes` and reads them into a fresh temporary mesh; null (with
// `error`) on failure.
Ogre::MeshPtr readChecked(const std::string& bytes, NameCatcher& catcher, std::string& error, bool isolated)
{
    if (!MeshFile::engineRunning(error))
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

bool MeshFile::engineRunning(std::string& error)
{
    if (Ogre::Root::getSingletonPtr() && Ogre::HardwareBufferManager::getSingletonPtr())
        return true;
    error = "no engine is running";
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
