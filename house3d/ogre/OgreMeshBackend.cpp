/*
 * Builds and edits the house's OGRE meshes and materials for the mesh backend interface, always in
 * the one resource group fixed at construction. createMesh turns geometry into a manual mesh with
 * four single-attribute vertex buffers and a 32-bit index buffer, and names its material after the
 * mesh, so createMaterial must make a material of the same name. Later edits reach a pass of
 * technique 0 by material name and index through passOf, and ignore bad indexes without an error.
 * With a render system, texture units without a texture get a shared 1x1 white texture.
 * pictureSize finds a picture among the engine's textures, or else reads it from a folder and
 * decodes it in memory.
 */
#include "house3d/ogre/OgreMeshBackend.h"

#include "house3d/ogre/OgreEngine.h"
#include "platform/win/RegularFile.h"

#include <OgreDataStream.h>
#include <OgreHardwareBufferManager.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace HOUSE3D {

namespace {

Ogre::ColourValue toOgre(const Colour& c)
{
    return Ogre::ColourValue(c.r, c.g, c.b, c.a);
}

// Gives pass `pass` of the material's first technique, or null when the material is missing, has
// no technique, or the index is negative or past the last pass. The per-pass edits below do
// nothing when this is null.
Ogre::Pass* passOf(const std::string& group, const std::string& material, int pass)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, group);
    if (!m || m->getNumTechniques() == 0)
        return nullptr;
    Ogre::Technique* t = m->getTechnique(0);
    if (pass < 0 || pass >= static_cast<int>(t->getNumPasses()))
        return nullptr;
    return t->getPass(static_cast<unsigned short>(pass));
}

// A unit without a texture is drawn with the engine's placeholder (a striped
// warning texture) over the whole pass. Such units get a 1x1 white texture
// instead, so an untextured surface shows plain; only with a render system,
// since nothing is drawn without one.
const char* const kNeutralTexture = "HouseNeutralWhite";

// An empty name becomes the neutral texture only when rendering. The texture is made on first need
// in `group`, and later calls find it through resourceExists. Without a render system an empty
// name stays empty and the unit gets no texture at all.
std::string textureOrNeutral(const std::string& texture, const std::string& group, bool rendering)
{
    if (!texture.empty() || !rendering)
        return texture;
    Ogre::TextureManager& tm = Ogre::TextureManager::getSingleton();
    if (!tm.resourceExists(kNeutralTexture, group)) {
        Ogre::Image white(Ogre::PF_BYTE_RGBA, 1, 1);
        white.setColourAt(Ogre::ColourValue::White, 0, 0, 0);
        tm.loadImage(kNeutralTexture, group, white);
    }
    return kNeutralTexture;
}

// Always appends a new unit and never reuses one, so adding the same definition twice gives two
// units. When both `blank` and `modulate` are set, the later modulate call replaces the
// zero-weight manual blend.
void applyUnit(Ogre::Pass* p, const TextureUnitDef& def, const std::string& group, bool rendering)
{
    Ogre::TextureUnitState* u = p->createTextureUnitState();
    if (!def.name.empty())
        u->setName(def.name);
    const std::string texture = textureOrNeutral(def.texture, group, rendering);
    if (!texture.empty())
        u->setTextureName(texture, Ogre::TEX_TYPE_2D);
    // Set 0 carries the surface texture coordinates and set 1 the light-map coordinates, as
    // createMesh binds them.
    u->setTextureCoordSet(static_cast<unsigned>(def.coordSet));
    if (def.blank) {
        // The floor reflection goes here later with its own blend; until
        // then the unit weighs nothing.
        u->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                Ogre::ColourValue::White, Ogre::ColourValue::White, 0.0f);
    }
    if (def.modulate)
        u->setColourOperation(Ogre::LBO_MODULATE);
    // Anisotropic filtering also forces wrap addressing on the unit.
    if (def.anisotropic) {
        u->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
        u->setTextureFiltering(Ogre::TFO_ANISOTROPIC);
    }
}

// Does nothing when the name is not in the group. The resource is unloaded before it is removed
// from its manager.
void unloadAndRemove(Ogre::ResourceManager& manager, const std::string& name, const std::string& group)
{
    if (Ogre::ResourcePtr r = manager.getResourceByName(name, group)) {
        r->unload();
        manager.remove(r);
    }
}

// `floats` must be 3 when T is Vec3 and 2 otherwise, because the buffer size comes from it and the
// copy from T. For example, 4 positions give 12 floats and a 48-byte buffer. `shadow` keeps a copy
// in system memory, and the whole buffer is written at once with discard.
template <typename T>
Ogre::HardwareVertexBufferSharedPtr vertexBuffer(const std::vector<T>& data, size_t floats,
                                                 Ogre::HardwareBuffer::Usage usage, bool shadow = false)
{
    auto b = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(sizeof(float) * floats, data.size(),
                                                                            usage, shadow);
    std::vector<float> flat;
    flat.reserve(data.size() * floats);
    for (const T& v : data) {
        if constexpr (std::is_same_v<T, Vec3>)
            flat.insert(flat.end(), {v.x, v.y, v.z});
        else
            flat.insert(flat.end(), {v.u, v.v});
    }
    b->writeData(0, b->getSizeInBytes(), flat.data(), true);
    return b;
}

} // namespace

// Takes `rendering` from the engine, so the neutral-texture rule follows the engine's render
// system.
OgreMeshBackend::OgreMeshBackend(OgreEngine& engine, std::string group)
    : OgreMeshBackend(engine.rendering(), std::move(group))
{
}

// An empty group is replaced by OGRE's default group name, and every later lookup uses group_.
OgreMeshBackend::OgreMeshBackend(bool rendering, std::string group)
    : rendering_(rendering),
      group_(group.empty() ? Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME : std::move(group))
{
}

bool OgreMeshBackend::hasMesh(const std::string& name) const
{
    return Ogre::MeshManager::getSingleton().resourceExists(name, group_);
}

void OgreMeshBackend::removeMesh(const std::string& name)
{
    unloadAndRemove(Ogre::MeshManager::getSingleton(), name, group_);
}

// A manager that has no singleton yet is skipped, and names that are not found are ignored. All
// meshes are removed before any material.
void OgreMeshBackend::removeMeshesAndMaterials(const std::vector<std::string>& names)
{
    // The engine looks for a removed resource in its group's list from the
    // oldest on: taken oldest first (by handle), each is found at the front.
    for (Ogre::ResourceManager* manager : {static_cast<Ogre::ResourceManager*>(Ogre::MeshManager::getSingletonPtr()),
                                           static_cast<Ogre::ResourceManager*>(Ogre::MaterialManager::getSingletonPtr())}) {
        if (!manager)
            continue;
        std::vector<Ogre::ResourcePtr> found;
        for (const std::string& name : names)
            if (Ogre::ResourcePtr r = manager->getResourceByName(name, group_))
                found.push_back(r);
        std::sort(found.begin(), found.end(), [](const Ogre::ResourcePtr& a, const Ogre::ResourcePtr& b) {
            return a->getHandle() < b->getHandle();
        });
        for (Ogre::ResourcePtr& r : found) {
            r->unload();
            manager->remove(r);
        }
    }
}

// vertexCount comes from positions alone, while each buffer takes the size of its own vector, so
// normals, uv0 and uv1 must have as many entries as positions. The bounds and radius are taken as
// given from the geometry and are not computed from the vertices. The sub-mesh names a material
// equal to the mesh name in this group.
void OgreMeshBackend::createMesh(const std::string& name, const MeshGeometry& g)
{
    using HB = Ogre::HardwareBuffer;
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group_);
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = OGRE_NEW Ogre::VertexData();
    sub->vertexData->vertexStart = 0;
    sub->vertexData->vertexCount = g.positions.size();

    Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    // Each attribute has its own source, equal to its binding index, at offset 0, because each
    // buffer holds one attribute only.
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(1, 0, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    decl->addElement(2, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    decl->addElement(3, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 1);

    // Only set 0 is rewritten after the build (texture changes).
    Ogre::VertexBufferBinding* bind = sub->vertexData->vertexBufferBinding;
    // Positions and the light-map coordinates keep a copy in memory: the
    // light-map baker reads them there rather than back from the card.
    bind->setBinding(0, vertexBuffer(g.positions, 3, HB::HBU_STATIC, true));
    bind->setBinding(1, vertexBuffer(g.normals, 3, HB::HBU_STATIC_WRITE_ONLY));
    // Dynamic write-only usage fits writeTexCoords0, which replaces the whole buffer with a
    // discard lock.
    bind->setBinding(2, vertexBuffer(g.uv0, 2, HB::HBU_DYNAMIC_WRITE_ONLY));
    bind->setBinding(3, vertexBuffer(g.uv1, 2, HB::HBU_STATIC, true));

    // The index data is written as 32-bit indices, so g.indices must hold 32-bit values. The
    // buffer is shadowed like the positions.
    auto ib = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, g.indices.size(), HB::HBU_STATIC, true);
    ib->writeData(0, ib->getSizeInBytes(), g.indices.data(), true);
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = g.indices.size();

    sub->setMaterialName(name, group_);
    mesh->_setBounds(Ogre::AxisAlignedBox(Ogre::Vector3(g.minCorner.x, g.minCorner.y, g.minCorner.z),
                                          Ogre::Vector3(g.maxCorner.x, g.maxCorner.y, g.maxCorner.z)));
    mesh->_setBoundingSphereRadius(g.radius);
    mesh->load();
}

// Only sub-mesh 0 and binding 2 (texture set 0) are touched. Nothing happens when the mesh or
// buffer is missing or the count differs from the vertex count. For example, 4 vertices need
// exactly 4 pairs, written as 8 floats.
void OgreMeshBackend::writeTexCoords0(const std::string& name, const std::vector<Vec2>& uv)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(name, group_);
    if (!mesh || mesh->getNumSubMeshes() == 0)
        return;
    Ogre::VertexData* vd = mesh->getSubMesh(0)->vertexData;
    if (!vd || !vd->vertexBufferBinding->isBufferBound(2))
        return;
    Ogre::HardwareVertexBufferSharedPtr b = vd->vertexBufferBinding->getBuffer(2);
    if (b->getNumVertices() != uv.size())
        return;
    // A discard lock drops the old contents, and every vertex is written again in order.
    auto* dst = static_cast<float*>(b->lock(Ogre::HardwareBuffer::HBL_DISCARD));
    for (const Vec2& t : uv) {
        *dst++ = t.u;
        *dst++ = t.v;
    }
    b->unlock();
}

bool OgreMeshBackend::hasMaterial(const std::string& name) const
{
    return Ogre::MaterialManager::getSingleton().resourceExists(name, group_);
}

void OgreMeshBackend::removeMaterial(const std::string& name)
{
    unloadAndRemove(Ogre::MaterialManager::getSingleton(), name, group_);
}

// A new material already has one technique with one pass, so the loop reuses pass 0 and creates
// any further passes. A setting left unset in a PassDef keeps the engine's default. A name that
// already exists in the group makes the engine's create throw, which hasMaterial can detect
// beforehand.
void OgreMeshBackend::createMaterial(const std::string& name, const MaterialDef& def)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, group_);
    Ogre::Technique* t = m->getNumTechniques() ? m->getTechnique(0) : m->createTechnique();
    for (size_t i = 0; i < def.passes.size(); ++i) {
        const PassDef& ps = def.passes[i];
        Ogre::Pass* p = i < t->getNumPasses() ? t->getPass(static_cast<unsigned short>(i)) : t->createPass();
        if (ps.cullNone)
            p->setCullingMode(Ogre::CULL_NONE);
        if (ps.lightingOff)
            p->setLightingEnabled(false);
        if (ps.ambient)
            p->setAmbient(toOgre(*ps.ambient));
        if (ps.diffuse)
            p->setDiffuse(toOgre(*ps.diffuse));
        if (ps.specular)
            p->setSpecular(toOgre(*ps.specular));
        if (ps.selfIllumination)
            p->setSelfIllumination(toOgre(*ps.selfIllumination));
        if (ps.blend == SceneBlend::Additive)
            p->setSceneBlending(Ogre::SBT_ADD);
        else if (ps.blend == SceneBlend::DestColourZero)
            p->setSceneBlending(Ogre::SBF_DEST_COLOUR, Ogre::SBF_ZERO);
        if (!ps.depthWrite)
            p->setDepthWriteEnabled(false);
        // The pass is drawn once per point light, and other kinds of light are skipped.
        if (ps.oncePerPointLight)
            p->setIteratePerLight(true, true, Ogre::Light::LT_POINT);
        if (!ps.vertexProgram.empty())
            p->setVertexProgram(ps.vertexProgram, true);
        if (!ps.fragmentProgram.empty())
            p->setFragmentProgram(ps.fragmentProgram, true);
        // `depthBias` decides whether the two bias values are used at all.
        if (ps.depthBias)
            p->setDepthBias(ps.constantBias, ps.slopeScaleBias);
        for (const TextureUnitDef& u : ps.units)
            applyUnit(p, u, group_, rendering_);
    }
    // Set after the passes, so the material-wide culling covers every pass created above.
    if (def.cullNone)
        m->setCullingMode(Ogre::CULL_NONE);
}

// Only technique 0 is counted, matching passOf, and a missing material gives 0.
int OgreMeshBackend::passCount(const std::string& material) const
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, group_);
    if (!m || m->getNumTechniques() == 0)
        return 0;
    return static_cast<int>(m->getTechnique(0)->getNumPasses());
}

int OgreMeshBackend::unitCount(const std::string& material, int pass) const
{
    Ogre::Pass* p = passOf(group_, material, pass);
    return p ? static_cast<int>(p->getNumTextureUnitStates()) : 0;
}

// Gives the first unit whose name matches, as an index that setUnitTexture and the other unit
// edits accept. The result is -1 for a missing material, an out-of-range pass or an unknown name.
int OgreMeshBackend::findUnit(const std::string& material, int pass, const std::string& unitName) const
{
    Ogre::Pass* p = passOf(group_, material, pass);
    if (!p)
        return -1;
    for (unsigned short i = 0; i < p->getNumTextureUnitStates(); ++i)
        if (p->getTextureUnitState(i)->getName() == unitName)
            return i;
    return -1;
}

void OgreMeshBackend::addUnit(const std::string& material, int pass, const TextureUnitDef& unit)
{
    if (Ogre::Pass* p = passOf(group_, material, pass))
        applyUnit(p, unit, group_, rendering_);
}

// An empty texture becomes the neutral white one when rendering. `modulate` can only switch
// modulation on, and false leaves the unit's colour operation as it was.
void OgreMeshBackend::setUnitTexture(const std::string& material, int pass, int unit, const std::string& texture,
                                     bool modulate)
{
    Ogre::Pass* p = passOf(group_, material, pass);
    if (!p || unit < 0 || unit >= static_cast<int>(p->getNumTextureUnitStates()))
        return;
    Ogre::TextureUnitState* u = p->getTextureUnitState(static_cast<unsigned short>(unit));
    u->setTextureName(textureOrNeutral(texture, group_, rendering_), Ogre::TEX_TYPE_2D);
    if (modulate)
        u->setColourOperation(Ogre::LBO_MODULATE);
}

void OgreMeshBackend::setDiffuse(const std::string& material, int pass, const Colour& colour)
{
    if (Ogre::Pass* p = passOf(group_, material, pass))
        p->setDiffuse(toOgre(colour));
}

// First the texture manager is tried: a known texture is loaded, and otherwise a file of that name
// in the group is loaded. Any engine exception here only leaves `texture` empty. If that gives no
// loaded texture with a width, `folder + name` is read directly, so `folder` must end with a
// separator, with a limit of 256 MiB (256 << 20 bytes).
bool OgreMeshBackend::pictureSize(const std::string& name, const std::string& folder, int& width, int& height,
                                  std::string& why)
{
    width = height = 0;
    if (name.empty()) {
        why = "no picture name";
        return false;
    }
    Ogre::TextureManager& tm = Ogre::TextureManager::getSingleton();
    Ogre::TexturePtr texture;
    try {
        texture = tm.getByName(name, group_);
        if (texture)
            texture->load();
        else if (Ogre::ResourceGroupManager::getSingleton().resourceExists(group_, name))
            texture = tm.load(name, group_);
    } catch (const Ogre::Exception&) {
        texture.reset(); // named, but its file is not where the engine looks
    }
    if (!texture || !texture->isLoaded() || texture->getWidth() == 0) {
        // Not among the engine's textures: the library's picture folder.
        std::string bytes;
        if (!win::readWholeFile(folder + name, bytes, why, std::uintmax_t(256) << 20)) {
            why = "the texture " + name + " is not loaded and " + why;
            return false;
        }
        // The type is the text after the last dot, for example "wall.jpg" gives "jpg". A name
        // without a dot gives an empty type.
        const std::size_t dot = name.rfind('.');
        const std::string type = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        try {
            // The stream wraps `bytes` read-only without taking ownership of it, and `bytes`
            // outlives the stream.
            Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
            Ogre::Image image;
            image.load(stream, type);
            // A texture entry under this name that failed to load is removed first, so loadImage
            // can register the decoded picture under the same name.
            if (texture)
                tm.remove(texture);
            texture = tm.loadImage(name, group_, image);
        } catch (const Ogre::Exception& e) {
            why = folder + name + ": not a picture (" + e.getDescription() + ")";
            return false;
        }
    }
    width = static_cast<int>(texture->getWidth());
    height = static_cast<int>(texture->getHeight());
    if (width <= 0 || height <= 0) {
        why = "the texture " + name + " has no size";
        return false;
    }
    return true;
}

} // namespace HOUSE3D
