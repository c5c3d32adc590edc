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
    int depth;
};

} // namespace bake
