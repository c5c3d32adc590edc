#include "import/MeshFile.h"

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

#include <fstream>
#include <iterator>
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

void releaseTempMesh()
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (meshes.resourceExists(MeshFile::tempMeshName, Ogre::RGN_DEFAULT))
        meshes.remove(MeshFile::tempMeshName, Ogre::RGN_DEFAULT);
}

// Reads `path` into a fresh temporary mesh; null (with `error`) on failure.
Ogre::MeshPtr readTempMesh(const std::string& path, NameCatcher& catcher, std::string& error)
{
    if (!MeshFile::engineRunning(error))
        return Ogre::MeshPtr();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return Ogre::MeshPtr();
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return Ogre::MeshPtr();
    }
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
            error = path + ": submesh material names could not be read";
            releaseTempMesh();
            return Ogre::MeshPtr();
        }
        return mesh;
    } catch (const Ogre::Exception& e) {
        error = path + ": " + e.getDescription();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    releaseTempMesh();
    return Ogre::MeshPtr();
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
