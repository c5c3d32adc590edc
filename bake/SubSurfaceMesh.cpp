// SubSurface's output: the submesh with the light map's coordinates and
// its material.
#include "bake/SubSurface.h"
#include "bake/SubSurfaceSupport.h"

#include "bake/BakeLog.h"
#include "bake/EnergyParticleGene.h"
#include "bake/EntParam.h"
#include "bake/FileName.h"
#include "bake/GeneOctree.h"
#include "bake/HemiSphere.h"
#include "bake/LightMap.h"
#include "bake/Lumivane.h"
#include "bake/Rectangle.h"
#include "bake/RectanglePacker.h"
#include "bake/TexelMapping.h"
#include "bake/Triangle.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreStringConverter.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bake {

using namespace subsurface;

// Gives each chart its own consecutive numbering of the source vertices it uses. A vertex shared
// within one chart gets one new index; a vertex used by two charts gets one per chart. For
// example, chart triangles (0,1,2) and (2,1,3) map to 0,1,2 and 3,4,5, and the function returns 6.
unsigned SubSurface::getRectangleIndexMap(std::vector<std::map<int, unsigned>>& perChart) const
{
    perChart.assign(charts.size(), {});
    unsigned next = 0;
    for (size_t c = 0; c < charts.size(); ++c)
        for (const Triangle* t : charts[c]->triangles)
            for (int idx : {t->ia, t->ib, t->ic})
                if (perChart[c].emplace(idx, next).second)
                    ++next;
    return next;
}

// Counts three indices per triangle, duplicates included, which is the length of the rebuilt
// triangle list.
unsigned SubSurface::getIndexCount() const
{
    unsigned n = 0;
    for (const Rectangle* r : charts)
        n += static_cast<unsigned>(3 * r->triangles.size());
    return n;
}

// Copies the source's vertices and indices into the target's own buffers unchanged and without
// light-map coordinates; createSubMesh uses it when there is no layout.
void SubSurface::cloneSubMesh(Ogre::SubMesh* src, Ogre::SubMesh* target)
{
    bakeLog("enter clone submesh");
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    Ogre::VertexData* svd = sourceVertexData(src);
    target->useSharedVertices = false;
    target->operationType = src->operationType;
    target->vertexData = new Ogre::VertexData();
    Ogre::VertexData* vd = target->vertexData;
    if (svd) {
        vd->vertexCount = svd->vertexCount;
        vd->vertexStart = 0;
        // The declaration created with the new VertexData is destroyed before the source's clone
        // replaces it.
        hbm.destroyVertexDeclaration(vd->vertexDeclaration);
        vd->vertexDeclaration = svd->vertexDeclaration->clone();
        bakeLog("create clone submesh vertexbuffer start");
        for (const auto& [sourceIndex, buffer] : svd->vertexBufferBinding->getBindings()) {
            if (!buffer || buffer->getVertexSize() == 0)
                continue;
            const size_t vsize = buffer->getVertexSize();
            Ogre::HardwareVertexBufferSharedPtr nb = hbm.createVertexBuffer(
                vsize, std::max<size_t>(1, svd->vertexCount), Ogre::HardwareBuffer::HBU_DYNAMIC, false);
            const std::vector<unsigned char> bytes = readAll(buffer.get());
            // Copying starts at the source's vertexStart, so the clone's vertices begin at 0, and
            // n is cut to what the buffer actually holds.
            const size_t from = svd->vertexStart * vsize;
            const size_t n = std::min(svd->vertexCount * vsize, bytes.size() > from ? bytes.size() - from : 0);
            if (n)
                nb->writeData(0, n, &bytes[from], true);
            vd->vertexBufferBinding->setBinding(sourceIndex, nb);
        }
        bakeLog("create clone submesh vertexbuffer end");
    }
    if (src->indexData && src->indexData->indexBuffer) {
        const Ogre::HardwareIndexBufferSharedPtr& sb = src->indexData->indexBuffer;
        const std::vector<unsigned char> bytes = readAll(sb.get());
        const size_t isize = sb->getIndexSize();
        // Start and count are clamped to the indices the buffer holds; if none are left, no buffer
        // is made and the count is 0.
        const size_t start = std::min(src->indexData->indexStart, bytes.size() / isize);
        const size_t count = std::min(src->indexData->indexCount, bytes.size() / isize - start);
        if (count) {
            Ogre::HardwareIndexBufferSharedPtr ib =
                hbm.createIndexBuffer(sb->getType(), count, sb->getUsage(), sb->hasShadowBuffer());
            ib->writeData(0, count * isize, &bytes[start * isize], true);
            target->indexData->indexBuffer = ib;
        }
        target->indexData->indexStart = 0;
        target->indexData->indexCount = count;
    }
    // The declaration is reorganised into the engine's automatic layout, with every buffer static
    // write-only.
    if (svd && vd->vertexCount > 0) {
        Ogre::VertexDeclaration* organised = vd->vertexDeclaration->getAutoOrganisedDeclaration(false, false, false);
        Ogre::BufferUsageList usages(organised->getMaxSource() + 1u, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        vd->reorganiseBuffers(organised, usages);
    }
    target->setMaterialName(src->getMaterialName());
    bakeLog("create clone submesh exit");
}

// Builds the target from the charts: one vertex per chart use of a source vertex, every source
// buffer copied vertex by vertex, a new coordinate set for the light map, and a triangle list in
// chart order. Without charts or vertex data, the source is cloned unchanged.
void SubSurface::createSubMesh(Ogre::MeshPtr mesh)
{
    Ogre::SubMesh* target = mesh->createSubMesh();
    Ogre::VertexData* svd = sourceVertexData(source);
    if (charts.empty() || !svd) {
        cloneSubMesh(source, target);
        return;
    }
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    std::vector<std::map<int, unsigned>> perChart;
    const unsigned nv = getRectangleIndexMap(perChart);
    const unsigned ni = getIndexCount();

    target->useSharedVertices = false;
    target->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    target->vertexData = new Ogre::VertexData();
    Ogre::VertexData* vd = target->vertexData;
    vd->vertexStart = 0;
    vd->vertexCount = nv;
    hbm.destroyVertexDeclaration(vd->vertexDeclaration);
    vd->vertexDeclaration = svd->vertexDeclaration->clone();
    Ogre::VertexDeclaration* decl = vd->vertexDeclaration;

    // The light-map set is one above the highest existing set, and its element goes on a new
    // source one above the highest in use, so no existing buffer's layout changes. For example,
    // sets 0 and 1 on sources 0 and 1 give set 2 on source 2.
    lightMapSet = static_cast<unsigned>(highestTexCoordSet(decl) + 1);
    unsigned short maxSource = 0;
    for (const Ogre::VertexElement& e : decl->getElements())
        maxSource = std::max(maxSource, e.getSource());
    const unsigned short lmSource = static_cast<unsigned short>(maxSource + 1);
    decl->addElement(lmSource, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES,
                     static_cast<unsigned short>(lightMapSet));

    for (const auto& [sourceIndex, buffer] : svd->vertexBufferBinding->getBindings()) {
        if (!buffer || buffer->getVertexSize() == 0)
            continue;
        const size_t vsize = buffer->getVertexSize();
        const std::vector<unsigned char> bytes = readAll(buffer.get());
        // A vertex whose bytes fall outside the source buffer is left as zeros.
        std::vector<unsigned char> out(vsize * nv, 0);
        for (size_t c = 0; c < charts.size(); ++c)
            for (const auto& [from, to] : perChart[c]) {
                // from is an index relative to vertexStart.
                const size_t at = (svd->vertexStart + static_cast<size_t>(from)) * vsize;
                if (at + vsize <= bytes.size())
                    std::memcpy(&out[to * vsize], &bytes[at], vsize);
            }
        Ogre::HardwareVertexBufferSharedPtr nb =
            hbm.createVertexBuffer(vsize, nv, buffer->getUsage(), buffer->hasShadowBuffer());
        nb->writeData(0, out.size(), out.data(), true);
        vd->vertexBufferBinding->setBinding(sourceIndex, nb);
    }

    std::vector<float> uv(2 * static_cast<size_t>(nv), 0.0f);
    std::vector<char> seen(nv, 0);
    std::vector<std::uint32_t> indices;
    indices.reserve(ni);
    for (size_t c = 0; c < charts.size(); ++c)
        for (const Triangle* t : charts[c]->triangles) {
            const int idx[3] = {t->ia, t->ib, t->ic};
            const Ogre::Vector2* tc[3] = {&t->ta, &t->tb, &t->tc};
            for (int k = 0; k < 3; ++k) {
                // perChart was built from these same triangles, so the lookup always finds an
                // existing entry.
                const unsigned n = perChart[c][idx[k]];
                indices.push_back(n);
                // The first corner seen sets a new vertex's coordinate; later triangles in the
                // chart sharing that vertex leave it unchanged.
                if (!seen[n]) {
                    seen[n] = 1;
                    uv[2 * n] = tc[k]->x;
                    uv[2 * n + 1] = tc[k]->y;
                }
            }
        }
    Ogre::HardwareVertexBufferSharedPtr uvBuf =
        hbm.createVertexBuffer(2 * sizeof(float), nv, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    uvBuf->writeData(0, uv.size() * sizeof(float), uv.data(), true);
    vd->vertexBufferBinding->setBinding(lmSource, uvBuf);

    const Ogre::HardwareIndexBufferSharedPtr& sib = source->indexData->indexBuffer;
    // Indices are 32-bit when the vertex count exceeds the 16-bit range or the source already uses
    // 32-bit; otherwise they are narrowed to 16 bits.
    const bool wide = nv > 65535 || sib->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    Ogre::HardwareIndexBufferSharedPtr ib = hbm.createIndexBuffer(
        wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, ni, sib->getUsage(),
        sib->hasShadowBuffer());
    if (wide) {
        ib->writeData(0, indices.size() * 4, indices.data(), true);
    } else {
        std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
        ib->writeData(0, narrow.size() * 2, narrow.data(), true);
    }
    target->indexData->indexBuffer = ib;
    target->indexData->indexStart = 0;
    target->indexData->indexCount = ni;
    target->setMaterialName(source->getMaterialName());

    // Reorganised only after every buffer, the light-map one included, has been bound.
    Ogre::VertexDeclaration* organised = decl->getAutoOrganisedDeclaration(false, false, false);
    Ogre::BufferUsageList usages(organised->getMaxSource() + 1u, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vd->reorganiseBuffers(organised, usages);
}

// Points a material at the light-map texture. With ownMap, the last unit of the existing
// material's last pass is retargeted. Otherwise the source material is cloned under
// newMaterialName, or an earlier clone is reused, and a unit on lightMapSet is retargeted or
// added. Nothing happens for a kept mesh, an unwritten map or a forgotten source.
void SubSurface::createNewMaterial()
{
    if (record->keepMesh || !written_ || !source)
        return;
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    const std::string texName = lightMapName + ".jpg";
    try {
        Ogre::TextureManager* tm = Ogre::TextureManager::getSingletonPtr();
        // A texture cached from an earlier file of this name would hide the new
        // one (a texture made from this bake's map is the new one).
        if (!textureFresh_)
            for (const std::string& old : {lightMapName, texName})
                if (tm && tm->resourceExists(old))
                    tm->remove(old);
        // The fresh flag applies to a single call only.
        textureFresh_ = false;
        if (record->ownMap) {
            Ogre::MaterialPtr m = mm.getByName(newMaterialName.empty() ? sourceMaterial : newMaterialName);
            // If the named material is missing, the source material is used instead.
            if (!m)
                m = mm.getByName(sourceMaterial);
            if (!m || m->getNumTechniques() == 0 || m->getTechnique(0)->getNumPasses() == 0)
                return;
            Ogre::Technique* t = m->getTechnique(0);
            Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
            if (pass->getNumTextureUnitStates() == 0)
                return;
            lightMapUnit = pass->getTextureUnitState(static_cast<unsigned short>(pass->getNumTextureUnitStates() - 1));
            lightMapUnit->setTextureName(texName);
            return;
        }
        Ogre::MaterialPtr m = mm.getByName(sourceMaterial);
        if (!m)
            return;
        Ogre::MaterialPtr target = mm.getByName(newMaterialName);
        if (target) {
            // Already cloned by an earlier bake: retarget its light-map unit.
            if (target->getNumTechniques() == 0 || target->getTechnique(0)->getNumPasses() == 0)
                return;
            Ogre::Technique* t = target->getTechnique(0);
            Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
            // Units are searched from the last one down, and the first on the light-map set is
            // retargeted. If none is found, control falls through to add a unit, as for a new
            // clone.
            for (unsigned short u = pass->getNumTextureUnitStates(); u-- > 0;)
                if (pass->getTextureUnitState(u)->getTextureCoordSet() == lightMapSet) {
                    lightMapUnit = pass->getTextureUnitState(u);
                    lightMapUnit->setTextureName(texName);
                    return;
                }
        } else {
            target = m->clone(newMaterialName);
        }
        if (target->getNumTechniques() == 0 || target->getTechnique(0)->getNumPasses() == 0)
            return;
        Ogre::Technique* t = target->getTechnique(0);
        Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
        // Modulate multiplies the light map into the pass's colour so far. Filtering is linear for
        // minification and magnification with no mipmap filtering, and addressing is clamped so
        // chart edges do not wrap.
        lightMapUnit = pass->createTextureUnitState(texName, lightMapSet);
        lightMapUnit->setColourOperation(Ogre::LBO_MODULATE);
        lightMapUnit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
        lightMapUnit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    } catch (const Ogre::Exception& e) {
        // Any engine error while making the material is logged; the material keeps whatever was
        // done before it.
        bakeLog("material for light map " + texName + " not made: " + e.getDescription());
    }
}

} // namespace bake
