#include "bake/HemiSphere.h"

#include "bake/EnergyParticle.h"
#include "bake/EnergyParticleGene.h"
#include "bake/LightSource.h"

namespace bake {

HemiSphere::HemiSphere(const Ogre::Vector3& c, const Ogre::Vector3& n, const float& r)
    : centre(c), normal(n), radius(r), box(c - Ogre::Vector3(r), c + Ogre::Vector3(r)), hasBox(true)
{
}

HemiSphere::HemiSphere(const float& energy)
    : centre(Ogre::Vector3::ZERO), normal(Ogre::Vector3::ZERO), radius(0), sum(energy), hasBox(false), shadow(true)
{
}

bool HemiSphere::containPosition(const Ogre::Vector3& position, const Ogre::Vector3& direction) const
{
    const Ogre::Vector3 d = position - centre;
    return d.dotProduct(d) < radius * radius && d.dotProduct(normal) > 0 && direction.dotProduct(normal) > 0;
}

void HemiSphere::addEnergyParticleGene(const EnergyParticleGene* gene)
{
    if (!gene)
        return;
    const Ogre::ColourValue& c = gene->getParent()->getParent()->getColourValue();
    sum += (0.27f * c.r + 0.67f * c.g + 0.06f * c.b) * gene->getEnergy();
}

bool HemiSphere::intersectAABB(const Ogre::AxisAlignedBox& other) const
{
    return hasBox && box.intersects(other);
}

float HemiSphere::calcLightMapColour(float lumScale, float avgEnergy) const
{
    const float l = lumScale * sum / avgEnergy;
    return l / (l + 1);
}

} // namespace bake
