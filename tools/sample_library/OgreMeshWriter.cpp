/*
 * Turns a ModelGeometry into an engine mesh file. writeOgreMesh creates a temporary manual mesh,
 * adds one submesh per part through fillSubMesh, sets the bounds and sphere radius, loads the mesh
 * and exports it with MeshSerializer. Any material name the engine does not know yet is created
 * before its submesh refers to it. Afterwards the mesh and every named material are removed from
 * their managers, whether or not export succeeded, so a later call can reuse the same names.
 */
#include "tools/sample_library/OgreMeshWriter.h"

#include "import/MeshFile.h"

#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Fills the submesh with an interleaved vertex layout in buffer source 0: position, normal, then
// uv, which is 8 floats or 32 bytes per vertex. offset ends up as that vertex size and is passed
// to createVertexBuffer.
void fillSubMesh(Ogre::SubMesh* sub, const ModelGeometry::Part& part)
{
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData();
    Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    std::size_t offset = 0;
    decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
    decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
    decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT2);

    std::vector<float> data;
    // The floats are pushed in the same order as the declaration's elements. Changing one without
    // the other would garble the vertices.
    data.reserve(part.vertices.size() * 8);
    for (const ModelGeometry::Vertex& v : part.vertices) {
        data.insert(data.end(), v.p.begin(), v.p.end());
        data.insert(data.end(), v.n.begin(), v.n.end());
        data.insert(data.end(), v.uv.begin(), v.uv.end());
    }
    sub->vertexData->vertexCount = part.vertices.size();
    Ogre::HardwareVertexBufferSharedPtr vbuf =
        buffers.createVertexBuffer(offset, part.vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    // The final true discards the buffer's previous contents while writing.
    vbuf->writeData(0, vbuf->getSizeInBytes(), data.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);

    // Indices are narrowed to 16 bits. writeOgreMesh rejects parts with more than 65535 vertices,
    // so every index of an accepted part fits.
    std::vector<Ogre::uint16> indices(part.indices.begin(), part.indices.end());
    Ogre::HardwareIndexBufferSharedPtr ibuf = buffers.createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    ibuf->writeData(0, ibuf->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = ibuf;
    sub->indexData->indexCount = indices.size();
    sub->indexData->indexStart = 0;
}

} // namespace

bool writeOgreMesh(const ModelGeometry& model, const std::vector<std::string>& materialNames,
                   const std::string& path, std::string& error)
{
    // When the engine is not running, engineRunning fills error and no mesh is made.
    if (!Reda::MeshFile::engineRunning(error))
        return false;
    // One fixed mesh name serves every call because the mesh is removed again before returning.
    const char* const meshName = "nestiva_sample_library_mesh";
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    bool ok = false;
    try {
        Ogre::MeshPtr mesh = meshes.createManual(meshName, Ogre::RGN_DEFAULT);
        for (std::size_t i = 0; i < model.parts().size(); ++i) {
            const ModelGeometry::Part& part = model.parts()[i];
            // This exception, like the std::out_of_range from at() when there are fewer names than
            // parts, is caught below and turned into error.
            if (part.vertices.empty() || part.vertices.size() > 65535)
                throw std::runtime_error("a part has no vertices or too many");
            const std::string& material = materialNames.at(i);
            if (!materials.resourceExists(material, Ogre::RGN_DEFAULT))
                materials.create(material, Ogre::RGN_DEFAULT);
            Ogre::SubMesh* sub = mesh->createSubMesh();
            fillSubMesh(sub, part);
            sub->setMaterialName(material);
        }
        std::array<float, 3> lo, hi;
        model.bounds(lo, hi);
        mesh->_setBounds(Ogre::AxisAlignedBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]));
        // far holds the largest absolute coordinate on each axis, and its length is the radius of
        // an origin-centred sphere around the box. For example, lo (−1, 0, −2) and hi (1, 3, 0.5)
        // give (1, 3, 2), a radius of √14 ≈ 3.74.
        const Ogre::Vector3 far(std::max(std::abs(lo[0]), std::abs(hi[0])), std::max(std::abs(lo[1]), std::abs(hi[1])),
                                std::max(std::abs(lo[2]), std::abs(hi[2])));
        mesh->_setBoundingSphereRadius(far.length());
        mesh->load();
        Ogre::MeshSerializer serializer;
        serializer.exportMesh(mesh.get(), path);
        ok = true;
    } catch (const Ogre::Exception& ex) {
        error = ex.getDescription();
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    // Cleanup runs on success and failure alike, so no manual mesh or material is left behind in
    // the managers.
    if (meshes.resourceExists(meshName, Ogre::RGN_DEFAULT))
        meshes.remove(meshName, Ogre::RGN_DEFAULT);
    for (const std::string& material : materialNames)
        if (materials.resourceExists(material, Ogre::RGN_DEFAULT))
            materials.remove(material, Ogre::RGN_DEFAULT);
    return ok;
}
