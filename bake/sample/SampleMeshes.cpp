/*
 * Makes the sample's furniture meshes and grey materials directly in Ogre's managers.
 * makeBlockMesh packs every axis-aligned block into one submesh with its own interleaved vertex
 * buffer and a 16-bit index buffer, then loads it. makeSampleMaterial creates a one-pass diffuse
 * material under a name unless that name already exists.
 */
#include "bake/sample/SampleMeshes.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>

#include <cstdint>

namespace bake {

Ogre::MeshPtr makeBlockMesh(const std::string& name, const std::vector<SampleBlock>& blocks,
                            const std::string& material)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData();
    Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    // Interleaved layout: position at byte 0, normal at 12 and UV at 24, giving a 32-byte stride
    // and 8 floats per vertex.
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    decl->addElement(0, 24, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);

    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    Ogre::AxisAlignedBox bounds;
    // Corner k has x from bit 0, y from bit 1, z from bit 2.
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const SampleBlock& b : blocks) {
        // Vertices written so far; 16-bit indices cap a mesh at 65536 vertices, which is 8192
        // blocks.
        const auto base = static_cast<std::uint16_t>(vertices.size() / 8);
        const Ogre::Vector3 centre = (b.min + b.max) * 0.5f;
        for (int k = 0; k < 8; ++k) {
            const Ogre::Vector3 p((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                                  (k & 4) ? b.max.z : b.min.z);
            // The normal points from the block centre to the corner and is shared by the corner's
            // three faces; on a cube it is (±1, ±1, ±1)/√3.
            const Ogre::Vector3 n = (p - centre).normalisedCopy();
            // UVs come from the x and y bits only: corner 3 (max x, max y) gets (1, 1), and z
            // leaves them unchanged.
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, (k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f});
            bounds.merge(p);
        }
        // Each face row is a quad split into triangles (f0, f1, f2) and (f0, f2, f3).
        for (const auto& f : faces) {
            indices.insert(indices.end(), {static_cast<std::uint16_t>(base + f[0]), static_cast<std::uint16_t>(base + f[1]),
                                           static_cast<std::uint16_t>(base + f[2])});
            indices.insert(indices.end(), {static_cast<std::uint16_t>(base + f[0]), static_cast<std::uint16_t>(base + f[2]),
                                           static_cast<std::uint16_t>(base + f[3])});
        }
    }
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    sub->vertexData->vertexCount = vertices.size() / 8;
    auto vb = hbm.createVertexBuffer(32, sub->vertexData->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vb->writeData(0, vertices.size() * sizeof(float), vertices.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vb);
    auto ib = hbm.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
                                    Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    // Two bytes per 16-bit index.
    ib->writeData(0, indices.size() * 2, indices.data(), true);
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = indices.size();
    sub->setMaterialName(material);
    // A manual mesh gets its bounds set here from the merged corners; the sphere radius is the
    // length of the box's half-size.
    mesh->_setBounds(bounds);
    mesh->_setBoundingSphereRadius(bounds.getHalfSize().length());
    mesh->load();
    return mesh;
}

void makeSampleMaterial(const std::string& name, float grey)
{
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    // An existing material is left as it is, even when a different grey is asked for.
    if (mm.resourceExists(name))
        return;
    Ogre::MaterialPtr m = mm.create(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // The first technique and pass are reused if the new material already has them; otherwise they
    // are created.
    Ogre::Technique* t = m->getNumTechniques() ? m->getTechnique(0) : m->createTechnique();
    Ogre::Pass* p = t->getNumPasses() ? t->getPass(0) : t->createPass();
    p->setDiffuse(Ogre::ColourValue(grey, grey, grey));
}

} // namespace bake
