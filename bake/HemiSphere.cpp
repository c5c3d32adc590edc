/*
 * Builds texel gathering regions and turns a gathered energy sum into a light-map value.
 */
#include "bake/HemiSphere.h"

#include "bake/EnergyParticle.h"
#include "bake/EnergyParticleGene.h"
#include "bake/LightSource.h"

namespace bake {

// The box is the cube of half-side r around the centre, which holds the whole ball; octree walks
// use it to skip nodes.
HemiSphere::HemiSphere(const Ogre::Vector3& c, const Ogre::Vector3& n, const float& r)
    : centre(c), normal(n), radius(r), box(c - Ogre::Vector3(r), c + Ogre::Vector3(r)), hasBox(true)
{
}

HemiSphere::HemiSphere(const float& energy)
    : centre(Ogre::Vector3::ZERO), normal(Ogre::Vector3::ZERO), radius(0), sum(energy), hasBox(false), shadow(true)
{
}

void HemiSphere::addEnergyParticleGene(const EnergyParticleGene* gene)
{
    if (!gene)
        return;
    sum += gene->luminance * gene->getEnergy();
}

float HemiSphere::calcLightMapColour(float lumScale, float avgEnergy) const
{
    // Maps the sum into [0, 1) by l/(l+1). With lumScale 1 and a sum equal to avgEnergy, l is 1
    // and the value is 0.5.
    const float l = lumScale * sum / avgEnergy;
    return l / (l + 1);
}

} // namespace bake
