/*
 * Defines the half ball a texel gathers from, and the running sum that the octree walks fill in. A
 * deposit counts when it lies strictly within the radius of the centre, on the normal's side of
 * the surface, and travels with a positive component along the normal. The box test lets callers
 * skip octree nodes that cannot hold such deposits.
 */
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

    bool containPosition(const Ogre::Vector3& position, const Ogre::Vector3& direction) const
    {
        const Ogre::Vector3 d = position - centre;
        // Every test is strict, so points on the surface plane and deposits travelling parallel to
        // it are left out.
        return d.dotProduct(d) < radius * radius && d.dotProduct(normal) > 0 && direction.dotProduct(normal) > 0;
    }
    void addEnergyParticleGene(const EnergyParticleGene* gene);
    /// Adds a deposit's weighted energy when the hemisphere contains it.
    void addContained(const Ogre::Vector3& position, const Ogre::Vector3& direction, float weightedEnergy)
    {
        if (containPosition(position, direction))
            sum += weightedEnergy;
    }
    bool intersectAABB(const Ogre::AxisAlignedBox& other) const
    {
        // An energy-only hemisphere meets no box, so octree walks add nothing to it.
        if (!hasBox)
            return false;
        const Ogre::Vector3 &a = box.getMinimum(), &b = box.getMaximum();
        const Ogre::Vector3 &c = other.getMinimum(), &d = other.getMaximum();
        // The engine's box test for two finite boxes.
        return !(b.x < c.x || b.y < c.y || b.z < c.z || a.x > d.x || a.y > d.y || a.z > d.z);
    }
    float calcLightMapColour(float lumScale, float avgEnergy) const;
    float getLightEffect() const { return 0; }

    float getSumEnergy() const { return sum; }
    const Ogre::Vector3& getCentre() const { return centre; }
    const Ogre::Vector3& getNormal() const { return normal; }
    float getRadius() const { return radius; }
    bool hasAABB() const { return hasBox; }
    const Ogre::AxisAlignedBox& getAABB() const { return box; }
    // Replaces the sum; the octree scan passes in the old sum plus its additions.
    void setSumColor(float v) { sum = v; }
    float getAmbientRatio() const { return ratio; }
    void setAmbientRatio(float v) { ratio = v; }
    bool isShadow() const { return shadow; }

private:
    Ogre::Vector3 centre;
    Ogre::Vector3 normal;
    float radius;
    // Starts at 0, or at the energy given to the energy-only constructor, and scans add onto it.
    float sum = 0;
    Ogre::AxisAlignedBox box;
    bool hasBox;
    bool shadow = false;
    float ratio = 0;
};

} // namespace bake
