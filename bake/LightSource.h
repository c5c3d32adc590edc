#pragma once

#include <OgreColourValue.h>
#include <OgreMath.h>
#include <OgreVector.h>

#include <atomic>
#include <vector>

namespace bake {

class EnergyParticle;
class RayScene;
class RandomStream;

/// A point light that shoots a fixed number of particles into a cone.
class LightSource {
public:
    LightSource(const float& energy, const Ogre::Vector3& position, const Ogre::Vector3& direction,
                const Ogre::ColourValue& colour, const unsigned int& particleCount, const Ogre::Radian& angle,
                const int& maxBounces, float& range);
    ~LightSource();
    LightSource(const LightSource&) = delete;
    LightSource& operator=(const LightSource&) = delete;

    /// One emission direction inside the cone.
    Ogre::Vector3 getDir(RandomStream& random);
    /// Shoots and traces this light's particles; stops early when `stop` is set.
    void shineEnv(const RayScene& scene, RandomStream& random, const std::atomic<bool>* stop);

    const Ogre::ColourValue& getColourValue() const { return colour; }
    float getEnergy() const { return energy; }
    const Ogre::Vector3& getPosition() const { return position; }
    float getRange() const { return range; }
    unsigned getNumOfParticle() const { return particleCount; }
    /// Flights flown by the last shine.
    unsigned long long flights() const { return flights_; }

    Ogre::ColourValue colour;
    float energy;
    Ogre::Vector3 position;
    Ogre::Vector3 direction;
    Ogre::Radian angle;
    int maxBounces;
    unsigned particleCount;
    std::vector<EnergyParticle*> particles;
    float range;

private:
    unsigned long long flights_ = 0;
};

} // namespace bake
