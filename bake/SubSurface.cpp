#include "bake/SubSurface.h"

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

namespace {

Lumivane* baker() { return Lumivane::getSingletonPtr(); }

void say(const std::string& text)
{
    if (Lumivane* b = baker())
        b->outPutMessage(text);
}

// The bytes of a buffer, or empty when it cannot be read.
std::vector<unsigned char> readAll(Ogre::HardwareBuffer* buffer)
{
    std::vector<unsigned char> bytes;
    if (!buffer)
        return bytes;
    bytes.resize(buffer->getSizeInBytes());
    if (!bytes.empty())
        buffer->readData(0, bytes.size(), bytes.data());
    return bytes;
}

Ogre::VertexData* sourceVertexData(Ogre::SubMesh* sm)
{
    return sm->useSharedVertices ? sm->parent->sharedVertexData : sm->vertexData;
}

// Highest texture-coordinate index of a declaration, -1 for none.
int highestTexCoordSet(const Ogre::VertexDeclaration* decl, const Ogre::VertexElement** element = nullptr)
{
    int best = -1;
    for (const Ogre::VertexElement& e : decl->getElements())
        if (e.getSemantic() == Ogre::VES_TEXTURE_COORDINATES && static_cast<int>(e.getIndex()) > best) {
            best = e.getIndex();
            if (element)
                *element = &e;
        }
    return best;
}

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
    : source(source_), position(rec.position), orientation(rec.orientation), record(&rec), scale(rec.scale),
      index(index_)
{
    box.setNull();
    auto it = rec.params.find("ReflectRatio");
    reflectRatio = it == rec.params.end() ? 0.0f : Ogre::StringConverter::parseReal(it->second);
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
        world[k] = position + scale * (orientation * local[k]);
        usable[k] = 1;
        box.merge(world[k]);
    }

    // The submesh's own index range; triangles naming vertices it does not have are dropped.
    const std::vector<unsigned char> idxBytes = readAll(id->indexBuffer.get());
    const size_t isize = id->indexBuffer->getIndexSize();
    const size_t available = isize ? idxBytes.size() / isize : 0;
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
        if (generate)
            work.push_back(new Triangle(world[ia], world[ib], world[ic], a, b, c, local[ia], local[ib], local[ic]));
        else
            triangles.push_back(new Triangle(world[ia], world[ib], world[ic], a, b, c, uv[ia], uv[ib], uv[ic]));
    }
    if (dropped)
        bakeLog("submesh " + std::to_string(index) + " of " + record->name + ": " + std::to_string(dropped) +
                " triangles with bad indices dropped");
    ownsTriangles_ = !generate;
    if (Lumivane* b = baker())
        b->addTris(static_cast<int>(work.size()));

    if (generate) {
        genLightMapCoordset(work);
        RectanglePacker packer(charts);
        unsigned w = 0, h = 0;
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
            triangles = packer.triangles;
        }
    }

    if (!box.isNull()) {
        const Ogre::Vector3 mn = box.getMinimum(), mx = box.getMaximum();
        if (mn.x == mx.x || mn.y == mx.y || mn.z == mx.z)
            box.setExtents(mn - Ogre::Vector3(1.5f), mx + Ogre::Vector3(1.0f));
        octree = new GeneOctree(box, 0);
        octree->build(baker() ? baker()->getRadius() : 0.1f);
    }

    if (!generate) {
        unsigned size = 0;
        if (!box.isNull()) {
            const float diag = box.getSize().length();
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
    if (!(size.x <= 0.001f || size.y <= 0.001f || size.z < 0.001f)) {
        const auto r = Ogre::Math::intersects(ray, box);
        if (!r.first || r.second > maxDistance)
            return -1;
    }
    float maximum = maxDistance;
    int best = -1;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto r = triangles[i]->intersectRay(ray);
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
    genes.push_back(gene);
    if (octree)
        octree->insert(gene);
}

bool SubSurface::beginLightMap(unsigned w)
{
    say("subsurface generate lightmap....start");
    say("submesh material name is:" + (source ? source->getMaterialName() : std::string()));
    if (triangles.empty() || w == 0)
        return false;
    if (height < static_cast<int>(w)) {
        if (Lumivane* b = baker())
            b->addLightPoint(static_cast<int>(w * w - width * static_cast<unsigned>(height)));
        width = w;
        height = static_cast<int>(w);
    }
    texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TexelSample());
    return true;
}

// Texts sent per texel, made once rather than once per texel.
static const std::string kInsideText = "NormalHasPoint= " + Ogre::StringConverter::toString(true);
static const std::string kOverlapText = "corrbhaspoint= " + Ogre::StringConverter::toString(true);

bool SubSurface::findTexelPoint(const Ogre::Vector2& t, Ogre::Vector3& point, const Triangle** taken) const
{
    Lumivane* b = baker();
    for (const Triangle* tri : triangles) {
        if (tri->containTexcoord(t) && tri->getPointAtTexcoord(t, point)) {
            if (b)
                b->outDebugInfo(kInsideText);
            *taken = tri;
            return true;
        }
        if (getPointWithLightMap(t, width, *tri, point)) {
            if (b)
                b->outDebugInfo(kOverlapText);
            *taken = tri;
            return true;
        }
    }
    return false;
}

void SubSurface::genLightMapRows(unsigned firstRow, unsigned lastRow, float maxD, int circleDiv, int arcDiv,
                                 const std::atomic<bool>* stop)
{
    Lumivane* b = baker();
    const float r = b ? b->getRadius() : 0.1f;
    for (unsigned i = firstRow; i < lastRow && i < static_cast<unsigned>(height); ++i) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        for (unsigned j = 0; j < width; ++j) {
            const Ogre::Vector2 t(static_cast<float>(j) / static_cast<float>(width),
                                  static_cast<float>(i) / static_cast<float>(height));
            Ogre::Vector3 p;
            const Triangle* tri = nullptr;
            TexelSample& sample = texels[static_cast<size_t>(width) * i + j];
            if (findTexelPoint(t, p, &tri)) {
                const Ogre::Vector3& n = tri->getNormal();
                HemiSphere h(p + n * (r / 20), -n, r);
                if (octree)
                    octree->gather(h);
                sample.energy = h.getSumEnergy();
                sample.ratio = b ? b->obscuranceAt(*this, static_cast<size_t>(width) * i + j, p, n, maxD, circleDiv,
                                                   arcDiv)
                                 : 1.0f;
                sample.found = true;
            }
            if (b)
                b->processLightPoint(1);
        }
    }
}

void SubSurface::endLightMap()
{
    destroyGens();
    destroyOctree();
    say("subsurface generate lightmap....end");
}

void SubSurface::genLightMap(unsigned w, float maxD, int circleDiv, int arcDiv)
{
    if (!beginLightMap(w)) {
        destroyGens();
        destroyOctree();
        return;
    }
    genLightMapRows(0, static_cast<unsigned>(height), maxD, circleDiv, arcDiv, nullptr);
    endLightMap();
}

// Sum of log(E + 0.001) over the texels that gathered light; those texels are
// added to the count. Unlit texels (outer faces, hidden joints) say nothing
// about how bright the lit ones should look and are left out.
float SubSurface::getSumEnergy(int& count) const
{
    double sum = 0;
    for (const TexelSample& s : texels)
        if (s.found && s.energy > 0) {
            sum += Ogre::Math::Log(s.energy + 0.001f);
            ++count;
        }
    return static_cast<float>(sum);
}

void SubSurface::correctBias(std::vector<ColorThunk>& colours, std::vector<int>& states, int passes, unsigned w,
                             unsigned h)
{
    if (colours.empty() || states.empty())
        return;
    static const int offsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned i = 0; i < h; ++i)
            for (unsigned j = 0; j < w; ++j) {
                const size_t self = static_cast<size_t>(w) * i + j;
                if (states[self] != 0)
                    continue;
                Ogre::ColourValue sum = Ogre::ColourValue::Black;
                float ratio = 0;
                int count = 0;
                for (const auto& o : offsets) {
                    const long x = static_cast<long>(j) + o[0], y = static_cast<long>(i) + o[1];
                    if (x < 0 || y < 0 || x >= static_cast<long>(w) || y >= static_cast<long>(h))
                        continue;
                    const size_t k = static_cast<size_t>(w) * static_cast<size_t>(y) + static_cast<size_t>(x);
                    if (states[k] != 2)
                        continue;
                    sum += colours[k].colour;
                    ratio += colours[k].ratio;
                    ++count;
                }
                if (count > 0) {
                    colours[self].colour = sum / static_cast<float>(count);
                    colours[self].ratio = ratio / static_cast<float>(count);
                    states[self] = 1;
                }
            }
        for (int& s : states)
            if (s > 0)
                ++s;
    }
}

namespace {

Ogre::ColourValue texelColour(const ColorThunk& t, float lightScale, const Ogre::ColourValue& ambient,
                              float ambientFactor)
{
    Ogre::ColourValue c = t.colour * lightScale + ambient * (ambientFactor * t.ratio);
    c.a = std::fabs(t.colour.a) <= 1.1920929e-7f ? c.a : 1.0f;
    c.saturate();
    return c;
}

// Fills the map from stored colours, blurs and saves it.
bool paintAndSave(LightMap& map, const std::vector<ColorThunk>& colours, unsigned w, unsigned h, float lightScale,
                  float ambientFactor)
{
    Lumivane* b = baker();
    const Ogre::ColourValue ambient = b ? b->getAmbient() : Ogre::ColourValue::Black;
    std::vector<unsigned char>& rgb = map.colourBytes();
    std::vector<unsigned char>& mask = map.maskBytes();
    for (unsigned i = 0; i < h; ++i)
        for (unsigned j = 0; j < w; ++j) {
            const size_t k = static_cast<size_t>(w) * i + j;
            const Ogre::ColourValue c = texelColour(colours[k], lightScale, ambient, ambientFactor);
            rgb[3 * k] = LightMap::toByte(c.r);
            rgb[3 * k + 1] = LightMap::toByte(c.g);
            rgb[3 * k + 2] = LightMap::toByte(c.b);
            mask[k] = LightMap::toByte(c.a);
        }
    map.gaussianBlur(3);
    std::string error;
    if (!map.saveFile(&error)) {
        bakeLog("light map " + map.path() + " not written: " + error);
        return false;
    }
    return true;
}

} // namespace

bool SubSurface::writeLightMap(float, float aok, int corrSize)
{
    written_ = false;
    if (texels.empty())
        return true;
    Lumivane* b = baker();
    const float lum = b ? b->getLumScale() : 1.0f;
    const float avg = b ? b->getAvgEnergy() : 1.0f;
    colours.assign(texels.size(), ColorThunk());
    std::vector<int> states(texels.size(), 0);
    for (size_t k = 0; k < texels.size(); ++k)
        if (texels[k].found) {
            const float l = lum * texels[k].energy / avg;
            const float g = l / (l + 1);
            colours[k].colour = Ogre::ColourValue(g, g, g, 1);
            colours[k].ratio = texels[k].ratio;
            states[k] = 2;
        }
    correctBias(colours, states, corrSize, width, static_cast<unsigned>(height));
    destroyHemisphere();
    if (!isPlainFileName(lightMapName)) {
        bakeLog("light map name \"" + lightMapName + "\" is no plain file name: left out");
        colours.clear();
        return false;
    }
    if (!b)
        return false;
    LightMap* map = b->createLightMap(lightMapPath(), width, static_cast<unsigned>(height),
                                      Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1));
    written_ = paintAndSave(*map, colours, width, static_cast<unsigned>(height), 1.0f, aok);
    return written_;
}

bool SubSurface::rewriteLightMap()
{
    Lumivane* b = baker();
    if (colours.empty() || !b || !isPlainFileName(lightMapName))
        return true;
    const std::string path = lightMapPath();
    b->destroyLightMap(path);
    LightMap* map = b->createLightMap(path, width, static_cast<unsigned>(height), Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1));
    return paintAndSave(*map, colours, width, static_cast<unsigned>(height), lightScale, ambientScale);
}

void SubSurface::fillBuff(unsigned char* buffer, float sigma, int w, int h) const
{
    Lumivane* b = baker();
    const Ogre::ColourValue ambient = b ? b->getAmbient() : Ogre::ColourValue::Black;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t k = static_cast<size_t>(w) * static_cast<size_t>(i) + static_cast<size_t>(j);
            Ogre::ColourValue c = colours[k].colour * lightScale + ambient * (colours[k].ratio * ambientScale);
            c.a = colours[k].colour.a;
            c.saturate();
            buffer[4 * k] = LightMap::toByte(c.r);
            buffer[4 * k + 1] = LightMap::toByte(c.g);
            buffer[4 * k + 2] = LightMap::toByte(c.b);
            buffer[4 * k + 3] = LightMap::toByte(c.a);
        }
    LightMap::blur(buffer, nullptr, 4, 4, static_cast<unsigned>(w), static_cast<unsigned>(h), sigma);
}

void SubSurface::updateLightMap(float ls, float as)
{
    lightScale = ls;
    ambientScale = as;
    if (skipped || colours.empty() || !written_)
        return;
    // The unit is found again by its texture on every call: materials may have been rebuilt.
    const std::string texName = lightMapName + ".jpg";
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(
        newMaterialName.empty() ? (source ? source->getMaterialName() : std::string()) : newMaterialName);
    if (!m || m->getNumTechniques() == 0)
        return;
    bool found = false;
    Ogre::Technique* tech = m->getTechnique(0);
    for (unsigned short p = 0; p < tech->getNumPasses() && !found; ++p)
        for (unsigned short u = 0; u < tech->getPass(p)->getNumTextureUnitStates() && !found; ++u)
            found = tech->getPass(p)->getTextureUnitState(u)->getTextureName() == texName;
    if (!found)
        return;
    Ogre::TexturePtr tex = Ogre::TextureManager::getSingleton().getByName(texName);
    if (!tex || tex->getWidth() != width || tex->getHeight() != static_cast<unsigned>(height))
        return;
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    fillBuff(buffer.data(), 3, static_cast<int>(width), height);
    std::vector<std::uint32_t> packed(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t k = 0; k < packed.size(); ++k)
        Ogre::PixelUtil::packColour(buffer[4 * k], buffer[4 * k + 1], buffer[4 * k + 2], buffer[4 * k + 3],
                                    Ogre::PF_A8R8G8B8, &packed[k]);
    try {
        const Ogre::PixelBox box(width, static_cast<Ogre::uint32>(height), 1, Ogre::PF_A8R8G8B8, packed.data());
        const Ogre::HardwarePixelBufferSharedPtr& pixels = tex->getBuffer(0, 0);
        if (pixels)
            pixels->blitFromMemory(box);
    } catch (const Ogre::Exception& e) {
        bakeLog("light map " + texName + " not repainted: " + e.getDescription());
    }
}

unsigned SubSurface::getRectangleIndexMap(std::vector<std::map<int, unsigned>>& perChart) const
{
    perChart.assign(charts.size(), {});
    unsigned next = 0;
    for (size_t c = 0; c < charts.size(); ++c)
        for (const Triangle* t : charts[c]->triangles)
            for (int idx : {t->ia, t->ib, t->ic})
                if (perChart[c].emplace(idx, next).second)
                    ++next;
    return next;
}

unsigned SubSurface::getIndexCount() const
{
    unsigned n = 0;
    for (const Rectangle* r : charts)
        n += static_cast<unsigned>(3 * r->triangles.size());
    return n;
}

void SubSurface::cloneSubMesh(Ogre::SubMesh* src, Ogre::SubMesh* target)
{
    bakeLog("enter clone submesh");
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    Ogre::VertexData* svd = sourceVertexData(src);
    target->useSharedVertices = false;
    target->operationType = src->operationType;
    target->vertexData = new Ogre::VertexData();
    Ogre::VertexData* vd = target->vertexData;
    if (svd) {
        vd->vertexCount = svd->vertexCount;
        vd->vertexStart = 0;
        hbm.destroyVertexDeclaration(vd->vertexDeclaration);
        vd->vertexDeclaration = svd->vertexDeclaration->clone();
        bakeLog("create clone submesh vertexbuffer start");
        for (const auto& [sourceIndex, buffer] : svd->vertexBufferBinding->getBindings()) {
            if (!buffer || buffer->getVertexSize() == 0)
                continue;
            const size_t vsize = buffer->getVertexSize();
            Ogre::HardwareVertexBufferSharedPtr nb = hbm.createVertexBuffer(
                vsize, std::max<size_t>(1, svd->vertexCount), Ogre::HardwareBuffer::HBU_DYNAMIC, false);
            const std::vector<unsigned char> bytes = readAll(buffer.get());
            const size_t from = svd->vertexStart * vsize;
            const size_t n = std::min(svd->vertexCount * vsize, bytes.size() > from ? bytes.size() - from : 0);
            if (n)
                nb->writeData(0, n, &bytes[from], true);
            vd->vertexBufferBinding->setBinding(sourceIndex, nb);
        }
        bakeLog("create clone submesh vertexbuffer end");
    }
    if (src->indexData && src->indexData->indexBuffer) {
        const Ogre::HardwareIndexBufferSharedPtr& sb = src->indexData->indexBuffer;
        const std::vector<unsigned char> bytes = readAll(sb.get());
        const size_t isize = sb->getIndexSize();
        const size_t start = std::min(src->indexData->indexStart, bytes.size() / isize);
        const size_t count = std::min(src->indexData->indexCount, bytes.size() / isize - start);
        if (count) {
            Ogre::HardwareIndexBufferSharedPtr ib =
                hbm.createIndexBuffer(sb->getType(), count, sb->getUsage(), sb->hasShadowBuffer());
            ib->writeData(0, count * isize, &bytes[start * isize], true);
            target->indexData->indexBuffer = ib;
        }
        target->indexData->indexStart = 0;
        target->indexData->indexCount = count;
    }
    if (svd && vd->vertexCount > 0) {
        Ogre::VertexDeclaration* organised = vd->vertexDeclaration->getAutoOrganisedDeclaration(false, false, false);
        Ogre::BufferUsageList usages(organised->getMaxSource() + 1u, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        vd->reorganiseBuffers(organised, usages);
    }
    target->setMaterialName(src->getMaterialName());
    bakeLog("create clone submesh exit");
}

void SubSurface::createSubMesh(Ogre::MeshPtr mesh)
{
    Ogre::SubMesh* target = mesh->createSubMesh();
    Ogre::VertexData* svd = sourceVertexData(source);
    if (charts.empty() || !svd) {
        cloneSubMesh(source, target);
        return;
    }
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    std::vector<std::map<int, unsigned>> perChart;
    const unsigned nv = getRectangleIndexMap(perChart);
    const unsigned ni = getIndexCount();

    target->useSharedVertices = false;
    target->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    target->vertexData = new Ogre::VertexData();
    Ogre::VertexData* vd = target->vertexData;
    vd->vertexStart = 0;
    vd->vertexCount = nv;
    hbm.destroyVertexDeclaration(vd->vertexDeclaration);
    vd->vertexDeclaration = svd->vertexDeclaration->clone();
    Ogre::VertexDeclaration* decl = vd->vertexDeclaration;

    lightMapSet = static_cast<unsigned>(highestTexCoordSet(decl) + 1);
    unsigned short maxSource = 0;
    for (const Ogre::VertexElement& e : decl->getElements())
        maxSource = std::max(maxSource, e.getSource());
    const unsigned short lmSource = static_cast<unsigned short>(maxSource + 1);
    decl->addElement(lmSource, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES,
                     static_cast<unsigned short>(lightMapSet));

    for (const auto& [sourceIndex, buffer] : svd->vertexBufferBinding->getBindings()) {
        if (!buffer || buffer->getVertexSize() == 0)
            continue;
        const size_t vsize = buffer->getVertexSize();
        const std::vector<unsigned char> bytes = readAll(buffer.get());
        std::vector<unsigned char> out(vsize * nv, 0);
        for (size_t c = 0; c < charts.size(); ++c)
            for (const auto& [from, to] : perChart[c]) {
                const size_t at = (svd->vertexStart + static_cast<size_t>(from)) * vsize;
                if (at + vsize <= bytes.size())
                    std::memcpy(&out[to * vsize], &bytes[at], vsize);
            }
        Ogre::HardwareVertexBufferSharedPtr nb =
            hbm.createVertexBuffer(vsize, nv, buffer->getUsage(), buffer->hasShadowBuffer());
        nb->writeData(0, out.size(), out.data(), true);
        vd->vertexBufferBinding->setBinding(sourceIndex, nb);
    }

    std::vector<float> uv(2 * static_cast<size_t>(nv), 0.0f);
    std::vector<char> seen(nv, 0);
    std::vector<std::uint32_t> indices;
    indices.reserve(ni);
    for (size_t c = 0; c < charts.size(); ++c)
        for (const Triangle* t : charts[c]->triangles) {
            const int idx[3] = {t->ia, t->ib, t->ic};
            const Ogre::Vector2* tc[3] = {&t->ta, &t->tb, &t->tc};
            for (int k = 0; k < 3; ++k) {
                const unsigned n = perChart[c][idx[k]];
                indices.push_back(n);
                if (!seen[n]) {
                    seen[n] = 1;
                    uv[2 * n] = tc[k]->x;
                    uv[2 * n + 1] = tc[k]->y;
                }
            }
        }
    Ogre::HardwareVertexBufferSharedPtr uvBuf =
        hbm.createVertexBuffer(2 * sizeof(float), nv, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    uvBuf->writeData(0, uv.size() * sizeof(float), uv.data(), true);
    vd->vertexBufferBinding->setBinding(lmSource, uvBuf);

    const Ogre::HardwareIndexBufferSharedPtr& sib = source->indexData->indexBuffer;
    const bool wide = nv > 65535 || sib->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    Ogre::HardwareIndexBufferSharedPtr ib = hbm.createIndexBuffer(
        wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, ni, sib->getUsage(),
        sib->hasShadowBuffer());
    if (wide) {
        ib->writeData(0, indices.size() * 4, indices.data(), true);
    } else {
        std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
        ib->writeData(0, narrow.size() * 2, narrow.data(), true);
    }
    target->indexData->indexBuffer = ib;
    target->indexData->indexStart = 0;
    target->indexData->indexCount = ni;
    target->setMaterialName(source->getMaterialName());

    Ogre::VertexDeclaration* organised = decl->getAutoOrganisedDeclaration(false, false, false);
    Ogre::BufferUsageList usages(organised->getMaxSource() + 1u, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vd->reorganiseBuffers(organised, usages);
}

void SubSurface::createNewMaterial()
{
    if (record->keepMesh || !written_ || !source)
        return;
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    const std::string texName = lightMapName + ".jpg";
    try {
        Ogre::TextureManager* tm = Ogre::TextureManager::getSingletonPtr();
        // A texture cached from an earlier file of this name would hide the new one.
        for (const std::string& old : {lightMapName, texName})
            if (tm && tm->resourceExists(old))
                tm->remove(old);
        if (record->ownMap) {
            Ogre::MaterialPtr m = mm.getByName(newMaterialName.empty() ? source->getMaterialName() : newMaterialName);
            if (!m)
                m = mm.getByName(source->getMaterialName());
            if (!m || m->getNumTechniques() == 0 || m->getTechnique(0)->getNumPasses() == 0)
                return;
            Ogre::Technique* t = m->getTechnique(0);
            Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
            if (pass->getNumTextureUnitStates() == 0)
                return;
            lightMapUnit = pass->getTextureUnitState(static_cast<unsigned short>(pass->getNumTextureUnitStates() - 1));
            lightMapUnit->setTextureName(texName);
            return;
        }
        Ogre::MaterialPtr m = mm.getByName(source->getMaterialName());
        if (!m)
            return;
        Ogre::MaterialPtr target = mm.getByName(newMaterialName);
        if (target) {
            // Already cloned by an earlier bake: retarget its light-map unit.
            if (target->getNumTechniques() == 0 || target->getTechnique(0)->getNumPasses() == 0)
                return;
            Ogre::Technique* t = target->getTechnique(0);
            Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
            for (unsigned short u = pass->getNumTextureUnitStates(); u-- > 0;)
                if (pass->getTextureUnitState(u)->getTextureCoordSet() == lightMapSet) {
                    lightMapUnit = pass->getTextureUnitState(u);
                    lightMapUnit->setTextureName(texName);
                    return;
                }
        } else {
            target = m->clone(newMaterialName);
        }
        if (target->getNumTechniques() == 0 || target->getTechnique(0)->getNumPasses() == 0)
            return;
        Ogre::Technique* t = target->getTechnique(0);
        Ogre::Pass* pass = t->getPass(static_cast<unsigned short>(t->getNumPasses() - 1));
        lightMapUnit = pass->createTextureUnitState(texName, lightMapSet);
        lightMapUnit->setColourOperation(Ogre::LBO_MODULATE);
        lightMapUnit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
        lightMapUnit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    } catch (const Ogre::Exception& e) {
        bakeLog("material for light map " + texName + " not made: " + e.getDescription());
    }
}

} // namespace bake
