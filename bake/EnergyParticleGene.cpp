/*
 * Builds one deposit and weights it by the emitting light's colour. Without a particle or a light,
 * the luminance stays 0, so the deposit adds nothing to any gathered sum.
 */
#include "bake/EnergyParticleGene.h"

#include "bake/EnergyParticle.h"
#include "bake/LightSource.h"

namespace bake {

EnergyParticleGene::EnergyParticleGene(EnergyParticle* p, const Ogre::Vector3& pos, const Ogre::Vector3& dir, float e)
    : particle(p), position(pos), energy(e), direction(dir), luminance(0)
{
    if (p && p->getParent()) {
        const Ogre::ColourValue& c = p->getParent()->getColourValue();
        luminance = 0.27f * c.r + 0.67f * c.g + 0.06f * c.b;
    }
}

} // namespace bake
