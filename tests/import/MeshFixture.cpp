/*
 * Builds a mesh in the running engine with one triangle submesh per material name, exports it to a
 * file, then removes the mesh from the engine. Materials the engine did not yet know are created
 * for the build and removed afterwards, while those it already knew are left in place. When the
 * engine cannot run, a runtime_error carrying MeshFile's message is thrown.
 */
#include "tests/import/MeshFixture.h"

#include "import/MeshFile.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>

#include <stdexcept>

void writeFixtureMesh(const std::string& path, const std::vector<std::string>& materials)
{
    std::string error;
    if (!Reda::MeshFile::engineRunning(error))
        throw std::runtime_error(error);
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MaterialManager& known = Ogre::MaterialManager::getSingleton();
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    const char* const name = "fixture_mesh";
    // Removing an earlier fixture first lets createManual reuse the name when this is called
    // again.
    if (meshes.resourceExists(name, Ogre::RGN_DEFAULT))
        meshes.remove(name, Ogre::RGN_DEFAULT);
    Ogre::MeshPtr mesh = meshes.createManual(name, Ogre::RGN_DEFAULT);
    std::vector<std::string> made;
    // The three corners (0,0,0), (1,0,0) and (0,1,0) go into a vertex buffer of three 12-byte
    // vertices for each submesh.
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const Ogre::uint16 indices[3] = {0, 1, 2};
    for (const std::string& material : materials) {
        Ogre::SubMesh* sub = mesh->createSubMesh();
        sub->useSharedVertices = false;
        sub->vertexData = new Ogre::VertexData;
        sub->vertexData->vertexCount = 3;
        sub->vertexData->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr vb =
            buffers.createVertexBuffer(3 * sizeof(float), 3, Ogre::HardwareBuffer::HBU_STATIC);
        vb->writeData(0, sizeof(corners), corners, true);
        sub->vertexData->vertexBufferBinding->setBinding(0, vb);
        Ogre::HardwareIndexBufferSharedPtr ib =
            buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, 3, Ogre::HardwareBuffer::HBU_STATIC);
        ib->writeData(0, sizeof(indices), indices, true);
        sub->indexData->indexBuffer = ib;
        sub->indexData->indexCount = 3;
        // Only materials created here go into `made`, so the cleanup leaves existing materials
        // alone.
        if (!known.getByName(material, Ogre::RGN_DEFAULT)) {
            known.create(material, Ogre::RGN_DEFAULT);
            made.push_back(material);
        }
        sub->setMaterialName(material, Ogre::RGN_DEFAULT);
    }
    // The box spans (0,0,0) to (1,1,0) and the radius 1.5 exceeds √2 ≈ 1.41, so both enclose the
    // triangle.
    mesh->_setBounds(Ogre::AxisAlignedBox(0, 0, 0, 1, 1, 0));
    mesh->_setBoundingSphereRadius(1.5f);
    Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    // The local reference is dropped before the manager's copy is removed.
    mesh.reset();
    meshes.remove(name, Ogre::RGN_DEFAULT);
    for (const std::string& material : made)
        known.remove(material, Ogre::RGN_DEFAULT);
}
