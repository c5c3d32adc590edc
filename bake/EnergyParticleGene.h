#pragma once

#include "bake/HemiSphere.h"

#include <OgreVector.h>

namespace bake {

class EnergyParticle;

/// One energy deposit on a submesh: where a particle hit, with what energy,
/// travelling which way.
class EnergyParticleGene {
public:
    EnergyParticleGene(EnergyParticle* particle, const Ogre::Vector3& position, const Ogre::Vector3& direction,
                       float energy);

    const Ogre::Vector3& getPosition() const { return position; }
    const Ogre::Vector3& getDirection() const { return direction; }
    float getEnergy() const { return energy; }
    EnergyParticle* getParent() const { return particle; }
    bool isInHemiShpere(const HemiSphere& h) const { return h.containPosition(position, direction); }

    EnergyParticle* particle;
    Ogre::Vector3 position;
    float energy;
    Ogre::Vector3 direction;
    /// 0.27 R + 0.67 G + 0.06 B of the emitting light, taken once.
    float luminance;
};

} // namespace bake
