#pragma once

#include <OgreVector.h>

namespace bake {

class LightSource;
class RayScene;
class RandomStream;
class SubSurface;

/// One particle of light: flies to the nearest front face, deposits part of
/// its energy there and bounces on in the mirror direction.
class EnergyParticle {
public:
    EnergyParticle(LightSource* light, const Ogre::Vector3& direction, const Ogre::Vector3& position, float energy,
                   int maxBounces);

    /// One flight through the scene; draws the deposit's random number from `random`.
    void intersectWithSurface(const RayScene& scene, RandomStream& random);
    /// One deposit on `submesh` with the drawn number r in [0, 1), and the bounce bookkeeping.
    void splitEnergyParticleGene(float ratio, SubSurface* submesh, float r);

    bool isReflect() const { return reflect; }
    LightSource* getParent() const { return light; }

    LightSource* light;
    Ogre::Vector3 direction;
    Ogre::Vector3 position;
    Ogre::Vector3 previousPosition;
    bool reflect = true;
    float energy;
    int maxBounces;
    int bounce = 1;
};

} // namespace bake
