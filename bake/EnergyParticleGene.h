#pragma once

#include <OgreVector.h>

namespace bake {

class EnergyParticle;
class HemiSphere;

/// One energy deposit on a submesh: where a particle hit, with what energy,
/// travelling which way.
class EnergyParticleGene {
public:
    EnergyParticleGene(EnergyParticle* particle, const Ogre::Vector3& position, const Ogre::Vector3& direction,
                       float energy)
        : particle(particle), position(position), energy(energy), direction(direction)
    {
    }

    const Ogre::Vector3& getPosition() const { return position; }
    const Ogre::Vector3& getDirection() const { return direction; }
    float getEnergy() const { return energy; }
    EnergyParticle* getParent() const { return particle; }
    bool isInHemiShpere(const HemiSphere& h) const;

    EnergyParticle* particle;
    Ogre::Vector3 position;
    float energy;
    Ogre::Vector3 direction;
};

} // namespace bake
