#include "bake/GeneOctree.h"

#include "bake/EnergyParticleGene.h"
#include "bake/HemiSphere.h"

namespace bake {

GeneOctree::GeneOctree(const Ogre::AxisAlignedBox& b, int d) : box(b), depth(d) {}

GeneOctree::~GeneOctree()
{
    for (GeneOctree* c : children)
        delete c;
}

void GeneOctree::addChild(const Ogre::AxisAlignedBox& b) { children.push_back(new GeneOctree(b, depth + 1)); }

void GeneOctree::build(float radius)
{
    const Ogre::Vector3 size = box.getSize();
    const bool split = depth <= 3 && (size.x >= 4 * radius || size.z >= 4 * radius || size.y >= 4 * radius);
    if (!split) {
        leaf = true;
        genes.reset(new std::vector<EnergyParticleGene*>());
        return;
    }
    const Ogre::Vector3 lo = box.getMinimum(), mid = box.getCenter(), hi = box.getMaximum();
    // Octants in a fixed order: (x, y, z) low/high per axis.
    static const int order[8][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}};
    for (const auto& o : order) {
        Ogre::Vector3 mn, mx;
        for (int axis = 0; axis < 3; ++axis) {
            mn[axis] = o[axis] ? mid[axis] : lo[axis];
            mx[axis] = o[axis] ? hi[axis] : mid[axis];
        }
        addChild(Ogre::AxisAlignedBox(mn - Ogre::Vector3(0.5f), mx + Ogre::Vector3(0.5f)));
    }
    for (GeneOctree* c : children)
        c->build(radius);
}

bool GeneOctree::insert(EnergyParticleGene* gene)
{
    GeneOctree* node = this;
    while (!node->leaf) {
        GeneOctree* next = nullptr;
        for (GeneOctree* c : node->children)
            if (c->box.contains(gene->getPosition())) {
                next = c;
                break;
            }
        if (!next)
            return false;
        node = next;
    }
    node->genes->push_back(gene);
    node->deposits.push_back({gene->getPosition(), gene->getDirection(), gene->luminance * gene->getEnergy()});
    return true;
}

void GeneOctree::gather(HemiSphere& h) const
{
    if (leaf) {
        for (const Deposit& d : deposits)
            h.addContained(d.position, d.direction, d.weightedEnergy);
        return;
    }
    for (const GeneOctree* c : children)
        if (h.intersectAABB(c->box))
            c->gather(h);
}

} // namespace bake
