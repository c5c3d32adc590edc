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
    /// Lays the tree out flat for the texel pass: its nodes in visiting
    /// order, subtrees without deposits left out, all deposits in one run.
    /// Gathering then gives the same sums; a later insert undoes it.
    void freeze();

    std::vector<GeneOctree*> children;
    bool leaf = false;
    Ogre::AxisAlignedBox box;
    std::unique_ptr<std::vector<EnergyParticleGene*>> genes;
    /// A leaf's genes in the same order, one array per component, for the
    /// texel pass's scan (four deposits a step): position, arrival direction
    /// and luminance-weighted energy.
    struct Deposits {
        std::vector<float> px, py, pz, dx, dy, dz, energy;
        size_t size() const { return energy.size(); }
    };
    Deposits deposits;
    int depth;

private:
    struct FlatNode {
        float min[3], max[3];
        unsigned end;         // index after this node's subtree
        unsigned first, last; // its deposits in the flat run (leaves)
        bool leaf;
    };
    void flatten(bool root, std::vector<FlatNode>& nodes, Deposits& run) const;
    void gatherFlat(HemiSphere& hemisphere) const;
    void gatherRecursive(HemiSphere& hemisphere) const;
    std::vector<FlatNode> flat_;
    Deposits flatDeposits_;
    bool frozen_ = false;
    size_t count_ = 0; // deposits in this subtree
};

} // namespace bake
