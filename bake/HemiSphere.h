#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>

namespace bake {

class EnergyParticleGene;

/// The gathering region of one texel: a half ball over the surface point.
class HemiSphere {
public:
    HemiSphere(const Ogre::Vector3& centre, const Ogre::Vector3& normal, const float& radius);
    /// Energy only: no box, marked as shadow.
    explicit HemiSphere(const float& energy);
    HemiSphere(const HemiSphere&) = delete;
    HemiSphere& operator=(const HemiSphere&) = delete;

    bool containPosition(const Ogre::Vector3& position, const Ogre::Vector3& direction) const;
    void addEnergyParticleGene(const EnergyParticleGene* gene);
    bool intersectAABB(const Ogre::AxisAlignedBox& box) const;
    float calcLightMapColour(float lumScale, float avgEnergy) const;
    float getLightEffect() const { return 0; }

    float getSumEnergy() const { return sum; }
    void setSumColor(float v) { sum = v; }
    float getAmbientRatio() const { return ratio; }
    void setAmbientRatio(float v) { ratio = v; }
    bool isShadow() const { return shadow; }

private:
    Ogre::Vector3 centre;
    Ogre::Vector3 normal;
    float radius;
    float sum = 0;
    Ogre::AxisAlignedBox box;
    bool hasBox;
    bool shadow = false;
    float ratio = 0;
};

} // namespace bake
