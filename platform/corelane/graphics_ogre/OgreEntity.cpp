/*
 * Wraps an Ogre::Entity for IEntity: names, per-sub-entity materials and light maps, mesh bounds,
 * shadows and render queue. Sub-entities are addressed by index through subEntity. It turns an
 * out-of-range index into null, so those methods then do nothing or return an empty value. Light
 * maps sit in the texture unit found via lightMapPass. Materials that Ogre fails to set are logged
 * instead of thrown on.
 */
#include "platform/corelane/graphics_ogre/OgreEntity.h"

#include "platform/corelane/graphics_ogre/GraphicsLog.h"
#include "platform/corelane/graphics_ogre/OgreMaths.h"

#include <Ogre.h>

namespace yake {
namespace graphics {
namespace ogre {

namespace {

Ogre::SubEntity* subEntity(Ogre::Entity* entity, std::size_t i)
{
    // The bound is checked on the size_t index before it is narrowed to unsigned.
    return i < entity->getNumSubEntities() ? entity->getSubEntity(static_cast<unsigned>(i)) : nullptr;
}

// The pass that holds a material's light-map unit: the baker puts it on the
// last pass of the "bake-" materials it makes, other materials carry it on pass 0.
Ogre::Pass* lightMapPass(Ogre::Material& material)
{
    Ogre::Technique* technique = material.getTechnique(0);
    const bool baked = material.getName().rfind("bake-", 0) == 0;
    // The rfind at 0 is a prefix test. "bake-wall" with three passes selects pass 2, and any other
    // name selects pass 0. Technique 0 must exist and have at least one pass.
    return technique->getPass(baked ? static_cast<unsigned short>(technique->getNumPasses() - 1) : 0);
}

} // namespace

std::string OgreEntity::getName() const
{
    return mEntity->getName();
}

std::string OgreEntity::getMeshName() const
{
    return mEntity->getMesh()->getName();
}

std::size_t OgreEntity::getNumSubEntities() const
{
    return mEntity->getNumSubEntities();
}

std::string OgreEntity::getSubEntityMaterialName(std::size_t i) const
{
    Ogre::SubEntity* sub = subEntity(mEntity, i);
    return sub ? sub->getMaterialName() : std::string();
}

LightMapInfo OgreEntity::getSubEntityLightMap(std::size_t i) const
{
    LightMapInfo info;
    Ogre::SubEntity* sub = subEntity(mEntity, i);
    // Every early return hands back a default LightMapInfo, the same result as having no light
    // map.
    if (!sub || !sub->getMaterial())
        return info;
    Ogre::Material* material = sub->getMaterial().get();
    if (material->getNumTechniques() == 0)
        return info;
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        return info;
    Ogre::Pass* pass = lightMapPass(*material);
    if (pass->getNumTextureUnitStates() == 0)
        return info;
    // The light map is taken to be the last unit of that pass, which is where setSubEntityLightMap
    // adds it.
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(pass->getNumTextureUnitStates() - 1);
    info.textureName = unit->getTextureName();
    info.texCoordSet = static_cast<int>(unit->getTextureCoordSet());
    return info;
}

void OgreEntity::setSubEntityLightMap(std::size_t i, int texCoordSet, const std::string& textureName,
                                      const LightMapMaterial& material)
{
    Ogre::SubEntity* sub = subEntity(mEntity, i);
    // An empty texture name does nothing and the current material stays.
    if (!sub || textureName.empty())
        return;
    try {
        auto& materials = Ogre::MaterialManager::getSingleton();
        // Without an explicit name the material is named after the current one, so "stone" becomes
        // "stone-lightmap". A material found under that name is used as it is, whatever
        // textureName and texCoordSet are passed.
        const std::string name = material.name.empty() ? sub->getMaterialName() + "-lightmap" : material.name;
        Ogre::MaterialPtr baked = materials.getByName(name, Ogre::RGN_DEFAULT);
        if (!baked) {
            // The baked material's script may not be loaded: make it from the
            // sub-entity's own material plus the light map modulating it.
            Ogre::MaterialPtr base = sub->getMaterial();
            // A sub-entity with no material gets a freshly created one in place of a clone.
            baked = base ? base->clone(name) : materials.create(name, Ogre::RGN_DEFAULT);
            Ogre::Pass* pass = lightMapPass(*baked);
            Ogre::TextureUnitState* unit = pass->createTextureUnitState(textureName, texCoordSet);
            // Modulate multiplies the pass's colour by the light-map texel.
            unit->setColourOperation(Ogre::LBO_MODULATE);
        }
        // Both the found material and the newly built one are assigned here.
        sub->setMaterial(baked);
    } catch (const Ogre::Exception& e) {
        logError("light map " + textureName + " on " + getName() + ": " + e.getDescription());
    }
}

void OgreEntity::setSubEntityMaterialName(std::size_t i, const std::string& material)
{
    Ogre::SubEntity* sub = subEntity(mEntity, i);
    if (!sub)
        return;
    try {
        sub->setMaterialName(material);
    } catch (const Ogre::Exception& e) {
        // An Ogre failure is logged with the entity's name instead of being propagated.
        logError("material " + material + " on " + getName() + ": " + e.getDescription());
    }
}

bool OgreEntity::hasBounds() const
{
    const Ogre::AxisAlignedBox& box = mEntity->getMesh()->getBounds();
    // A null or infinite box has no usable centre or size, so the two getters below return ZERO
    // for it.
    return !box.isNull() && !box.isInfinite();
}

math::Vector3 OgreEntity::getBoundingBoxCentre() const
{
    if (!hasBounds())
        return math::Vector3::ZERO;
    return fromOgre(mEntity->getMesh()->getBounds().getCenter());
}

math::Vector3 OgreEntity::getBoundingBoxSize() const
{
    if (!hasBounds())
        return math::Vector3::ZERO;
    return fromOgre(mEntity->getMesh()->getBounds().getSize());
}

math::Real OgreEntity::getBoundingRadius() const
{
    return mEntity->getMesh()->getBoundingSphereRadius();
}

void OgreEntity::setCastShadows(bool on)
{
    mEntity->setCastShadows(on);
}

bool OgreEntity::getCastShadows() const
{
    return mEntity->getCastShadows();
}

void OgreEntity::setRenderQueueGroup(int group)
{
    // Values outside 0..RENDER_QUEUE_MAX are ignored, so the uint8 cast never truncates.
    if (group >= 0 && group <= Ogre::RENDER_QUEUE_MAX)
        mEntity->setRenderQueueGroup(static_cast<Ogre::uint8>(group));
}

} // namespace ogre
} // namespace graphics
} // namespace yake
