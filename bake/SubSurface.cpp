/*
 * Turns one submesh of an entity into world-space triangles for baking. The constructor reads the
 * entity's ReflectRatio and the submesh's light-map and material names. buildTriNet reads the
 * vertex and index buffers and transforms usable vertices into world space. It then either keeps
 * the mesh's own light-map coordinates or generates them by growing edge-connected charts and
 * packing them. Finally it builds a gene octree over the bounding box and records the light-map
 * size. intersectWithRay serves the reference ray kernel.
 */
#include "bake/SubSurface.h"
#include "bake/SubSurfaceSupport.h"

#include "bake/BakeLog.h"
#include "bake/EnergyParticleGene.h"
#include "bake/EntParam.h"
#include "bake/FileName.h"
#include "bake/GeneOctree.h"
#include "bake/HemiSphere.h"
#include "bake/LightMap.h"
#include "bake/Lumivane.h"
#include "bake/Rectangle.h"
#include "bake/RectanglePacker.h"
#include "bake/TexelMapping.h"
#include "bake/Triangle.h"

#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreStringConverter.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bake {

using namespace subsurface;

namespace {

// Skips only a material that exists and has a technique with passes, where that technique is
// transparent and has depth write off, depth check off or colour writes disabled. The best
// technique is used, else the first.
bool isSkippedMaterial(const std::string& name)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(name);
    if (!m)
        return false;
    Ogre::Technique* t = m->getBestTechnique();
    if (!t && m->getNumTechniques() > 0)
        t = m->getTechnique(0);
    if (!t || t->getNumPasses() == 0)
        return false;
    return t->isTransparent() && (!t->isDepthWriteEnabled() || !t->isDepthCheckEnabled() || t->hasColourWriteDisabled());
}

} // namespace

SubSurface::SubSurface(int index_, Ogre::SubMesh* source_, EntParam& rec)
    : source(source_), sourceMaterial(source_ ? source_->getMaterialName() : std::string()), position(rec.position), orientation(rec.orientation), record(&rec), scale(rec.scale),
      index(index_)
{
    box.setNull();
    auto it = rec.params.find("ReflectRatio");
    reflectRatio = it == rec.params.end() ? 0.0f : Ogre::StringConverter::parseReal(it->second);
    // A missing or near-zero ReflectRatio becomes 0.5: "0" gives 0.5, while "0.3" stays 0.3.
    if (std::fabs(reflectRatio) <= 0.001f)
        reflectRatio = 0.5f;
    bool named = false;
    for (const EntParam::SubMeshRecord& r : rec.subMeshes)
        if (r.index == index) {
            lightMapName = r.lightMapName;
            newMaterialName = r.newMaterialName;
            named = true;
            break;
        }
    // Without a matching submesh record, the name is the entity name plus the index, so "Wall" and
    // 2 give "Wall2". A null entity leaves just the index.
    if (!named)
        lightMapName = (rec.entity ? rec.entity->getName() : std::string()) + std::to_string(index);
}

SubSurface::~SubSurface()
{
    destroy();
    destroyGens();
    destroyOctree();
    if (ownsTriangles_)
        for (Triangle* t : triangles)
            delete t;
}

void SubSurface::destroy()
{
    for (Rectangle* r : charts)
        delete r;
    charts.clear();
    // Generated triangles belonged to the charts just deleted, so this pointer copy must be
    // cleared. Triangles read with their own coordinates stay for the destructor.
    if (!ownsTriangles_)
        triangles.clear();
}

void SubSurface::destroyGens()
{
    for (EnergyParticleGene* g : genes)
        delete g;
    genes.clear();
}

void SubSurface::destroyOctree()
{
    delete octree;
    octree = nullptr;
}

// Swapping with an empty vector frees the storage, which clear would keep.
void SubSurface::destroyHemisphere() { std::vector<TexelSample>().swap(texels); }

std::string SubSurface::lightMapPath() const
{
    Lumivane* b = baker();
    return (b ? b->getLightMapPath() : std::string()) + lightMapName + ".jpg";
}

void SubSurface::buildTriNet(bool generate)
{
    if (!source || source->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST)
        return;
    if (isSkippedMaterial(source->getMaterialName())) {
        skipped = true;
        return;
    }
    Ogre::VertexData* vd = sourceVertexData(source);
    Ogre::IndexData* id = source->indexData;
    if (!vd || !id || !id->indexBuffer || !vd->vertexDeclaration || !vd->vertexBufferBinding)
        return;
    const Ogre::VertexElement* pos = vd->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION, 0);
    if (!pos || pos->getType() != Ogre::VET_FLOAT3 || !vd->vertexBufferBinding->isBufferBound(pos->getSource())) {
        bakeLog("submesh " + std::to_string(index) + " of " + record->name + " left out: no 3-float position");
        return;
    }
    const Ogre::VertexElement* lm = nullptr;
    if (!generate) {
        // A negative set means there are no texture coordinates. The chosen set must be two floats
        // on a bound buffer.
        const int set = highestTexCoordSet(vd->vertexDeclaration, &lm);
        if (set < 0 || lm->getType() != Ogre::VET_FLOAT2 || !vd->vertexBufferBinding->isBufferBound(lm->getSource())) {
            bakeLog("submesh " + std::to_string(index) + " of " + record->name + " left out: no 2-float light-map set");
            return;
        }
    }
    const Ogre::HardwareVertexBufferSharedPtr posBuf = vd->vertexBufferBinding->getBuffer(pos->getSource());
    const std::vector<unsigned char> posBytes = readAll(posBuf.get());
    const size_t posStride = posBuf->getVertexSize();
    std::vector<unsigned char> lmBytes;
    size_t lmStride = 0;
    if (lm) {
        const Ogre::HardwareVertexBufferSharedPtr b = vd->vertexBufferBinding->getBuffer(lm->getSource());
        // Coordinates in the position buffer reuse its bytes instead of reading it twice.
        lmBytes = lm->getSource() == pos->getSource() ? posBytes : readAll(b.get());
        lmStride = b->getVertexSize();
        if (lmStride == 0)
            return;
    }

    // Vertices in world space; a vertex whose bytes lie outside its buffer is unusable.
    const size_t count = vd->vertexCount;
    std::vector<Ogre::Vector3> local(count), world(count);
    std::vector<Ogre::Vector2> uv(lm ? count : 0);
    std::vector<char> usable(count, 0);
    for (size_t k = 0; k < count; ++k) {
        // Offsets count from vertexStart. With vertexStart 0, k 5, stride 32 and offset 0, the
        // position needs bytes 160 to 171. A vertex failing either bounds check stays unusable and
        // outside the box.
        const size_t at = (vd->vertexStart + k) * posStride + pos->getOffset();
        if (at + 3 * sizeof(float) > posBytes.size())
            continue;
        float f[3];
        std::memcpy(f, &posBytes[at], sizeof f);
        if (lm) {
            const size_t lat = (vd->vertexStart + k) * lmStride + lm->getOffset();
            if (lat + 2 * sizeof(float) > lmBytes.size())
                continue;
            float t[2];
            std::memcpy(t, &lmBytes[lat], sizeof t);
            uv[k] = Ogre::Vector2(t[0], t[1]);
        }
        local[k] = Ogre::Vector3(f[0], f[1], f[2]);
        // The untransformed local position is kept as well, for chart projection.
        world[k] = position + scale * (orientation * local[k]);
        usable[k] = 1;
        box.merge(world[k]);
    }

    // The submesh's own index range; triangles naming vertices it does not have are dropped.
    const std::vector<unsigned char> idxBytes = readAll(id->indexBuffer.get());
    const size_t isize = id->indexBuffer->getIndexSize();
    const size_t available = isize ? idxBytes.size() / isize : 0;
    // Both ends are clamped to the indices the buffer holds. The loop stops before a trailing
    // partial triangle: with first 0 and last 7, it reads triangles at 0 and 3 only.
    const size_t first = std::min(id->indexStart, available);
    const size_t last = std::min(first + id->indexCount, available);
    auto indexAt = [&](size_t i) -> size_t {
        if (isize == 2) {
            std::uint16_t v;
            std::memcpy(&v, &idxBytes[i * 2], 2);
            return v;
        }
        std::uint32_t v;
        std::memcpy(&v, &idxBytes[i * 4], 4);
        return v;
    };
    std::vector<Triangle*> work;
    size_t dropped = 0;
    for (size_t i = first; i + 2 < last; i += 3) {
        const size_t ia = indexAt(i), ib = indexAt(i + 1), ic = indexAt(i + 2);
        if (ia >= count || ib >= count || ic >= count || !usable[ia] || !usable[ib] || !usable[ic]) {
            ++dropped;
            continue;
        }
        const int a = static_cast<int>(ia), b = static_cast<int>(ib), c = static_cast<int>(ic);
        // Triangles that need generated coordinates go to a work list for charting. The others
        // carry the mesh's coordinates and go straight into triangles.
        if (generate)
            work.push_back(new Triangle(world[ia], world[ib], world[ic], a, b, c, local[ia], local[ib], local[ic]));
        else
            triangles.push_back(new Triangle(world[ia], world[ib], world[ic], a, b, c, uv[ia], uv[ib], uv[ic]));
    }
    if (dropped)
        bakeLog("submesh " + std::to_string(index) + " of " + record->name + ": " + std::to_string(dropped) +
                " triangles with bad indices dropped");
    // Only triangles kept with their own coordinates are owned here; generated ones end up owned
    // by the charts.
    ownsTriangles_ = !generate;
    // work is empty unless generate is set, so only generated triangles are counted.
    if (Lumivane* b = baker())
        b->addTris(static_cast<int>(work.size()));

    if (generate) {
        genLightMapCoordset(work);
        RectanglePacker packer(charts);
        unsigned w = 0, h = 0;
        // On failure the charts and their triangles are freed, and the submesh keeps no triangles.
        if (!packer.pack(w, h)) {
            bakeLog("submesh " + std::to_string(index) + " of " + record->name +
                    " left out: its charts do not fit a 1024 light map");
            destroy();
            dropped_ = true;
        } else {
            width = w;
            height = static_cast<int>(h);
            if (Lumivane* b = baker())
                b->addLightPoint(static_cast<int>(w * h));
            // triangles now lists every chart's triangles; the charts still own them.
            triangles = packer.triangles;
        }
    }

    if (!box.isNull()) {
        const Ogre::Vector3 mn = box.getMinimum(), mx = box.getMaximum();
        // A box flat along any axis is widened, 1.5 below and 1.0 above, so the octree has a
        // volume.
        if (mn.x == mx.x || mn.y == mx.y || mn.z == mx.z)
            box.setExtents(mn - Ogre::Vector3(1.5f), mx + Ogre::Vector3(1.0f));
        octree = new GeneOctree(box, 0);
        octree->build(baker() ? baker()->getRadius() : 0.1f);
    }

    if (!generate) {
        unsigned size = 0;
        if (!box.isNull()) {
            const float diag = box.getSize().length();
            // The side is 2 to the power of the truncated log2 of the diagonal plus one, capped at
            // 1024. A diagonal of 100 gives 7 and so 128; a diagonal of 5000 gives 13, capped at
            // 10, so 1024.
            const int e = static_cast<int>(std::log2(diag) + 1);
            if (diag > 0 && e >= 0)
                size = static_cast<unsigned>(1) << std::min(e, 10);
        }
        width = size;
        height = static_cast<int>(size);
        if (Lumivane* b = baker())
            b->addLightPoint(static_cast<int>(size * size));
    }
}

// Picks the triangle whose local normal has the largest absolute component; ties keep the first.
// An empty list gives null, so the caller calls this only while work is non-empty.
Triangle* SubSurface::getMaxNormalTriangle(const std::vector<Triangle*>& work)
{
    Triangle* best = nullptr;
    float bestValue = -1;
    for (Triangle* t : work) {
        const Ogre::Vector3& n = t->getLocalNormal();
        const float v = std::max(std::fabs(n.x), std::max(std::fabs(n.y), std::fabs(n.z)));
        if (v > bestValue) {
            bestValue = v;
            best = t;
        }
    }
    return best;
}

void SubSurface::genLightMapCoordset(std::vector<Triangle*>& work)
{
    const float c30 = std::cos(Ogre::Math::PI / 6);
    Lumivane* b = baker();
    // Charts made before this call are already projected, so only the new ones are flattened at
    // the end.
    const size_t firstNew = charts.size();
    while (!work.empty()) {
        Triangle* seed = getMaxNormalTriangle(work);
        // Charts follow the mesh's own normals, so a turned model packs as an unturned one.
        auto* chart = new Rectangle(seed->getLocalNormal());
        chart->addTriangle(seed);
        if (b)
            b->reconstructTris(1);
        work.erase(std::find(work.begin(), work.end(), seed));
        bool grown = true;
        // Each pass looks for a triangle within the cos 30° bound of the seed's normal that shares
        // an edge with the chart. After each addition the scan restarts, because erase invalidates
        // the iterator, and growth ends when a full pass adds nothing.
        while (grown) {
            grown = false;
            for (auto it = work.begin(); it != work.end(); ++it) {
                Triangle* t = *it;
                if (t->getLocalNormal().dotProduct(chart->normal) >= c30 && chart->hasEdgeNeighbour(t)) {
                    chart->addTriangle(t);
                    if (b)
                        b->reconstructTris(1);
                    work.erase(it);
                    grown = true;
                    break;
                }
            }
        }
        charts.push_back(chart);
    }
    for (size_t i = firstNew; i < charts.size(); ++i)
        charts[i]->project(2.0f);
}

float SubSurface::intersectWithRay(const Ogre::Ray& ray, float maxDistance) const
{
    RayScene::Hit hit;
    return intersectWithRay(ray, maxDistance, hit);
}

float SubSurface::intersectWithRay(const Ogre::Ray& ray, float maxDistance, RayScene::Hit& hit) const
{
    if (triangles.empty())
        return -1;
    const Ogre::Vector3 size = box.getSize();
    // Boxes thin along any axis skip this test. Otherwise, a ray that misses the box or enters it
    // beyond maxDistance returns -1 without testing the triangles.
    if (!(size.x <= 0.001f || size.y <= 0.001f || size.z < 0.001f)) {
        const auto r = Ogre::Math::intersects(ray, box);
        if (!r.first || r.second > maxDistance)
            return -1;
    }
    float maximum = maxDistance;
    int best = -1;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto r = triangles[i]->intersectRay(ray);
        // Only strictly nearer hits replace the best, so of equal distances the lower index wins.
        if (r.first && r.second < maximum) {
            maximum = r.second;
            best = static_cast<int>(i);
        }
    }
    if (best < 0)
        return -1;
    hit.distance = maximum;
    hit.point = ray.getPoint(maximum);
    hit.reflect = triangles[static_cast<size_t>(best)]->getReflectDirection(ray.getDirection());
    hit.ratio = reflectRatio;
    hit.submesh = const_cast<SubSurface*>(this);
    hit.triangle = best;
    return maximum;
}

void SubSurface::addParticleGene(EnergyParticleGene* gene)
{
    // destroyGens deletes the genes. Genes added before the octree exists are stored but not filed
    // in it.
    genes.push_back(gene);
    if (octree)
        octree->insert(gene);
}

} // namespace bake
