#pragma once

#include <OgreAxisAlignedBox.h>

#include <memory>
#include <vector>

namespace bake {

class EnergyParticleGene;
class HemiSphere;

/// Octree over a submesh's deposits so that a texel visits only near ones.
class GeneOctree {
public:
    GeneOctree(const Ogre::AxisAlignedBox& box, int depth);
    ~GeneOctree();
    GeneOctree(const GeneOctree&) = delete;
    GeneOctree& operator=(const GeneOctree&) = delete;

    void build(float radius);
    void addChild(const Ogre::AxisAlignedBox& box);
    /// False when no leaf's box holds the gene's position.
    bool insert(EnergyParticleGene* gene);
    void gather(HemiSphere& hemisphere) const;

    std::vector<GeneOctree*> children;
    bool leaf = false;
    Ogre::AxisAlignedBox box;
    std::unique_ptr<std::vector<EnergyParticleGene*>> genes;
    /// A leaf's genes side by side, in the same order, for the texel pass's
    /// scan: position, arrival direction and luminance-weighted energy.
    struct Deposit {
        Ogre::Vector3 position;
        Ogre::Vector3 direction;
        float weightedEnergy;
    };
    std::vector<Deposit> deposits;
    int depth;
};

} // namespace bake
