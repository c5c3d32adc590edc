/*
 * Builds a spatial index over a submesh's deposits. build splits the box into padded octants down
 * to a size set by the gathering radius. insert routes each gene to the first leaf whose box holds
 * it and keeps subtree counts. gather adds the luminance-weighted energy of the deposits inside a
 * texel's hemisphere. freeze lays the non-empty subtrees out in preorder with skip indices, so
 * gathering walks one array instead of recursing; any insert drops that layout and gathering
 * returns to the tree. Both walks visit leaves and deposits in the same order.
 */
#include "bake/GeneOctree.h"

#include "bake/EnergyParticleGene.h"
#include "bake/HemiSphere.h"

#include <limits>

#include <xmmintrin.h>

namespace bake {

GeneOctree::GeneOctree(const Ogre::AxisAlignedBox& b, int d) : box(b), depth(d) {}

// A node owns its children, so deleting the root frees the whole tree. The genes are only pointed
// to and are not deleted here.
GeneOctree::~GeneOctree()
{
    for (GeneOctree* c : children)
        delete c;
}

void GeneOctree::addChild(const Ogre::AxisAlignedBox& b) { children.push_back(new GeneOctree(b, depth + 1)); }

void GeneOctree::build(float radius)
{
    const Ogre::Vector3 size = box.getSize();
    // A node splits while its depth is at most 3 and any side is at least four radii, so the tree
    // has at most five levels. A 10-unit box with radius 2 splits (10 >= 8); its children are 5 +
    // 1 = 6 wide and become leaves.
    const bool split = depth <= 3 && (size.x >= 4 * radius || size.z >= 4 * radius || size.y >= 4 * radius);
    if (!split) {
        leaf = true;
        // Only leaves get a gene list, and insert relies on it being present.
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
        // Each child grows by 0.5 on every side, so neighbouring children overlap. A point on a
        // shared face therefore lies in at least one child.
        addChild(Ogre::AxisAlignedBox(mn - Ogre::Vector3(0.5f), mx + Ogre::Vector3(0.5f)));
    }
    for (GeneOctree* c : children)
        c->build(radius);
}

bool GeneOctree::insert(EnergyParticleGene* gene)
{
    GeneOctree* node = this;
    // Records the inner nodes passed through, so their counts rise only once a leaf is found; a
    // gene that is not placed changes no count.
    std::vector<GeneOctree*> path;
    while (!node->leaf) {
        path.push_back(node);
        GeneOctree* next = nullptr;
        // The first child in build order whose box holds the point wins, so a deposit in an
        // overlap goes to that child only.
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
    Deposits& d = node->deposits;
    const Ogre::Vector3& p = gene->getPosition();
    const Ogre::Vector3& dir = gene->getDirection();
    d.px.push_back(p.x);
    d.py.push_back(p.y);
    d.pz.push_back(p.z);
    d.dx.push_back(dir.x);
    d.dy.push_back(dir.y);
    d.dz.push_back(dir.z);
    // Stores the same luminance-times-energy product that HemiSphere::addEnergyParticleGene adds.
    d.energy.push_back(gene->luminance * gene->getEnergy());
    ++node->count_;
    for (GeneOctree* n : path)
        ++n->count_;
    // The flat copy no longer holds every deposit, so gather uses the tree until freeze runs
    // again.
    if (frozen_) {
        frozen_ = false;
        flat_.clear();
        flatDeposits_ = Deposits();
    }
    return true;
}

namespace {

// HemiSphere::containPosition for deposits k..k+3 as a 4-bit mask; the same
// products and sums in the same order, so the same answers.
inline int containedMask(const GeneOctree::Deposits& d, size_t k, __m128 cx, __m128 cy, __m128 cz, __m128 nx,
                         __m128 ny, __m128 nz, __m128 r2)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 ex = _mm_sub_ps(_mm_loadu_ps(&d.px[k]), cx);
    const __m128 ey = _mm_sub_ps(_mm_loadu_ps(&d.py[k]), cy);
    const __m128 ez = _mm_sub_ps(_mm_loadu_ps(&d.pz[k]), cz);
    const __m128 ee = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    const __m128 en = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, nx), _mm_mul_ps(ey, ny)), _mm_mul_ps(ez, nz));
    const __m128 dn = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&d.dx[k]), nx), _mm_mul_ps(_mm_loadu_ps(&d.dy[k]), ny)),
                                 _mm_mul_ps(_mm_loadu_ps(&d.dz[k]), nz));
    const __m128 in = _mm_and_ps(_mm_cmplt_ps(ee, r2), _mm_and_ps(_mm_cmpgt_ps(en, zero), _mm_cmpgt_ps(dn, zero)));
    return _mm_movemask_ps(in);
}

} // namespace

namespace {

// Adds the deposits first..last-1 that the hemisphere contains, one by one in
// their order, as a plain loop would: the sum comes out the same to the last bit.
void scanDeposits(const GeneOctree::Deposits& d, size_t first, size_t last, HemiSphere& h)
{
    const Ogre::Vector3& c = h.getCentre();
    const Ogre::Vector3& nrm = h.getNormal();
    const float radius = h.getRadius();
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
    const __m128 nx = _mm_set1_ps(nrm.x), ny = _mm_set1_ps(nrm.y), nz = _mm_set1_ps(nrm.z);
    const __m128 r2 = _mm_set1_ps(radius * radius);
    // Starts from the hemisphere's existing sum, so several leaves add onto one total.
    float sum = h.getSumEnergy();
    size_t k = first;
    // Full groups of four go through the vector test, and the remaining one to three deposits use
    // the scalar test below.
    for (; k + 4 <= last; k += 4) {
        int mask = containedMask(d, k, cx, cy, cz, nx, ny, nz, r2);
        // Bits are taken lowest first, which is ascending deposit index, so the additions keep
        // their order.
        while (mask) {
            const int bit = __builtin_ctz(static_cast<unsigned>(mask));
            sum += d.energy[k + static_cast<size_t>(bit)];
            mask &= mask - 1;
        }
    }
    for (; k < last; ++k)
        if (h.containPosition(Ogre::Vector3(d.px[k], d.py[k], d.pz[k]), Ogre::Vector3(d.dx[k], d.dy[k], d.dz[k])))
            sum += d.energy[k];
    h.setSumColor(sum);
}

void append(GeneOctree::Deposits& to, const GeneOctree::Deposits& from)
{
    to.px.insert(to.px.end(), from.px.begin(), from.px.end());
    to.py.insert(to.py.end(), from.py.begin(), from.py.end());
    to.pz.insert(to.pz.end(), from.pz.begin(), from.pz.end());
    to.dx.insert(to.dx.end(), from.dx.begin(), from.dx.end());
    to.dy.insert(to.dy.end(), from.dy.begin(), from.dy.end());
    to.dz.insert(to.dz.end(), from.dz.begin(), from.dz.end());
    to.energy.insert(to.energy.end(), from.energy.begin(), from.energy.end());
}

} // namespace

void GeneOctree::gather(HemiSphere& h) const
{
    if (frozen_)
        gatherFlat(h);
    else
        gatherRecursive(h);
}

void GeneOctree::gatherRecursive(HemiSphere& h) const
{
    if (leaf) {
        scanDeposits(deposits, 0, deposits.size(), h);
        return;
    }
    // Only children whose box meets the hemisphere's box are visited. A hemisphere without a box
    // meets none, so only a leaf root is scanned for it.
    for (const GeneOctree* c : children)
        if (h.intersectAABB(c->box))
            c->gatherRecursive(h);
}

// A subtree without deposits adds nothing wherever the hemisphere lies, so
// leaving it out changes no sum; the others keep their order and boxes.
void GeneOctree::flatten(bool root, std::vector<FlatNode>& nodes, Deposits& run) const
{
    if (count_ == 0)
        return;
    // The layout is preorder: a node's index comes before its subtree. Its end, set once the
    // children are laid out, is the index just past the subtree, where a miss jumps.
    const size_t self = nodes.size();
    FlatNode n{};
    for (int axis = 0; axis < 3; ++axis) {
        // The root's own box is never tested.
        n.min[axis] = root ? -std::numeric_limits<float>::infinity() : box.getMinimum()[axis];
        n.max[axis] = root ? std::numeric_limits<float>::infinity() : box.getMaximum()[axis];
    }
    n.leaf = leaf;
    // An inner node gets the empty range first == last.
    n.first = static_cast<unsigned>(run.size());
    if (leaf)
        append(run, deposits);
    n.last = static_cast<unsigned>(run.size());
    nodes.push_back(n);
    for (const GeneOctree* c : children)
        c->flatten(false, nodes, run);
    nodes[self].end = static_cast<unsigned>(nodes.size());
}

void GeneOctree::freeze()
{
    // freeze may run again and rebuilds the layout from scratch.
    flat_.clear();
    flatDeposits_ = Deposits();
    flatten(true, flat_, flatDeposits_);
    frozen_ = true;
}

void GeneOctree::gatherFlat(HemiSphere& h) const
{
    // A hemisphere without a box takes the tree walk, which treats it as meeting no child.
    if (!h.hasAABB()) {
        gatherRecursive(h);
        return;
    }
    const Ogre::Vector3& lo = h.getAABB().getMinimum();
    const Ogre::Vector3& hi = h.getAABB().getMaximum();
    const size_t n = flat_.size();
    for (size_t i = 0; i < n;) {
        const FlatNode& f = flat_[i];
        // HemiSphere::intersectAABB on the node's box.
        if (hi.x < f.min[0] || hi.y < f.min[1] || hi.z < f.min[2] || lo.x > f.max[0] || lo.y > f.max[1] ||
            lo.z > f.max[2]) {
            // A miss skips the whole subtree. The root's infinite bounds mean the root is never
            // skipped.
            i = f.end;
            continue;
        }
        if (f.leaf)
            scanDeposits(flatDeposits_, f.first, f.last, h);
        // A hit steps into the node's first child, or to the next sibling when the node is a leaf.
        ++i;
    }
}

} // namespace bake
