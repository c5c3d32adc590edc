// SubSurface's light map: sampling its texels, correcting, writing and
// repainting the picture.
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
#include <OgreResourceGroupManager.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreRoot.h>
#include <OgrePass.h>
#include <OgreStringConverter.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bake {

using namespace subsurface;

// Prepares a texel pass of w by w texels; it returns false, with nothing changed, when there are
// no triangles or w is 0. It must run before genLightMapRows, which indexes texels and reads the
// reach_ entries measured here.
bool SubSurface::beginLightMap(unsigned w)
{
    say("subsurface generate lightmap....start");
    say("submesh material name is:" + sourceMaterial);
    if (triangles.empty() || w == 0)
        return false;
    // The map only grows, and when it grows it becomes square. For example, width 64 and height 64
    // with w 128 add 128*128 - 64*64 = 12288 texels to the baker's light-point total, which
    // processLightPoint counts down by one per texel. A map already at least w high keeps its
    // size.
    if (height < static_cast<int>(w)) {
        if (Lumivane* b = baker())
            b->addLightPoint(static_cast<int>(w * w - width * static_cast<unsigned>(height)));
        width = w;
        height = static_cast<int>(w);
    }
    // Every texel starts unfound with zero energy and zero ratio, so rows that a stop leaves
    // unsampled stay unlit.
    texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TexelSample());
    if (octree)
        octree->freeze();
    // Measured once the triangles and the size are final; findTexelPoint uses reach_ only when it
    // has exactly one entry per triangle.
    measureReach();
    return true;
}

namespace {

// Texel squares farther than this (x 1000 light-map units) from a triangle's
// corner box are passed over.
constexpr float kReachMargin = 2.0f;

} // namespace

// The inside test counts points within a tolerance of an edge's line as on it
// (a cross product within 1e-3, plus the rounding of the product), so it can
// answer yes a little outside the triangle: near a vertex by up to about
// (tolerance distance of both edges) / sin(angle). Only triangles whose reach
// stays well inside the margin, and below their smallest height, are passed
// over; thin or degenerate ones are always tested. The overlap test needs a
// texel edge or corner within the box and never answers yes outside it.
void SubSurface::measureReach()
{
    // Every entry starts as not skippable, so a triangle that either continue below leaves behind
    // is always tested.
    reach_.assign(triangles.size(), TexelReach{0, 0, 0, 0, false});
    for (size_t k = 0; k < triangles.size(); ++k) {
        const Triangle& t = *triangles[k];
        // The corners are scaled by 1000, the same units the texel tests compare in.
        const Ogre::Vector2 a = t.ta * 1000.0f, b = t.tb * 1000.0f, c = t.tc * 1000.0f;
        TexelReach& r = reach_[k];
        r.minX = std::min(a.x, std::min(b.x, c.x));
        r.maxX = std::max(a.x, std::max(b.x, c.x));
        r.minY = std::min(a.y, std::min(b.y, c.y));
        r.maxY = std::max(a.y, std::max(b.y, c.y));
        // A non-finite corner gives a box that no comparison can rely on.
        if (!std::isfinite(r.minX) || !std::isfinite(r.maxX) || !std::isfinite(r.minY) || !std::isfinite(r.maxY))
            continue;
        const double ab = (b - a).length(), bc = (c - b).length(), ca = (a - c).length();
        const double shortest = std::min(ab, std::min(bc, ca)), longest = std::max(ab, std::max(bc, ca));
        const double area2 = std::fabs(static_cast<double>((b - a).crossProduct(c - a)));
        // A zero edge or zero area means the triangle is degenerate, so it is never passed over.
        if (shortest <= 0 || area2 <= 0)
            continue;
        // Rounding of the cross product grows with the size of the coordinates, so the tolerance
        // below scales with the largest coordinate magnitude plus a 2000 allowance.
        const double extent = std::max({std::fabs(r.minX), std::fabs(r.maxX), std::fabs(r.minY), std::fabs(r.maxY)});
        const double span = 2 * extent + 2000;
        // This is the distance from an edge's line at which the inside test still answers yes: the
        // 1e-3 cross tolerance plus the product's rounding, divided by an edge length. Dividing by
        // the shortest edge gives the largest such distance.
        const double tolerance = (1e-3 + 4e-7 * longest * span) / shortest;
        // sin of the smallest angle: twice the area over the two longest edges.
        const double sinSmallest = area2 / (longest * (ab + bc + ca - longest - shortest));
        // This is the height onto the longest edge: 12 / 5 = 2.4 in the example above.
        const double smallestHeight = area2 / longest;
        // The sine is clamped from below, so a near-zero sine gives a huge reach rather than a
        // division by zero.
        const double vertexReach = 2 * tolerance / std::max(sinSmallest, 1e-12);
        // Continuing the example with a tolerance of 0.1, the reach is 2 * 0.1 / 0.6 = 0.33. That
        // is under both 1 (half the margin) and 1.2 (half the smallest height), so the triangle
        // can be passed over.
        r.skippable = vertexReach < 0.5 * kReachMargin && vertexReach < 0.5 * smallestHeight;
    }
}

// Texts sent per texel, made once rather than once per texel.
static const std::string kInsideText = "NormalHasPoint= " + Ogre::StringConverter::toString(true);
static const std::string kOverlapText = "corrbhaspoint= " + Ogre::StringConverter::toString(true);

// Triangles are tried in stored order and the first whose inside test, or else overlap test, finds
// a point wins, so on a shared edge the earlier triangle takes the texel. t is the texel's corner
// in 0..1; point receives the surface position and *taken the triangle, and neither is set on
// false.
bool SubSurface::findTexelPoint(const Ogre::Vector2& t, Ogre::Vector3& point, const Triangle** taken) const
{
    Lumivane* b = baker();
    // reach_ is used only when it was measured for the current triangles; otherwise every triangle
    // is tested.
    const bool reach = reach_.size() == triangles.size();
    const Ogre::Vector2 P = t * 1000.0f;
    // This is one texel's side in x1000 units, derived from width: width 500 gives 2. A zero width
    // makes the square a point.
    const float s = width ? 1000.0f / static_cast<float>(width) : 0.0f;
    for (size_t k = 0; k < triangles.size(); ++k) {
        const Triangle* tri = triangles[k];
        if (reach) {
            const TexelReach& r = reach_[k];
            // The test asks whether the texel square from P to P + s lies beyond the box by more
            // than the margin on some side. With a box maxX of 100, a texel at P.x 102.5 is passed
            // over, while one at 101.5 is tested.
            if (r.skippable && (P.x > r.maxX + kReachMargin || P.x + s < r.minX - kReachMargin ||
                                P.y > r.maxY + kReachMargin || P.y + s < r.minY - kReachMargin))
                continue;
        }
        // The inside test comes first; the overlap test then catches texels the triangle only
        // partly covers.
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

// Samples rows [firstRow, lastRow), with lastRow clamped to height. Each texel writes only its own
// entry of texels, so the rows of one range do not touch those of another.
void SubSurface::genLightMapRows(unsigned firstRow, unsigned lastRow, float maxD, int circleDiv, int arcDiv,
                                 const std::atomic<bool>* stop)
{
    Lumivane* b = baker();
    // Without a baker, a radius of 0.1 is used and every ratio is 1.
    const float r = b ? b->getRadius() : 0.1f;
    for (unsigned i = firstRow; i < lastRow && i < static_cast<unsigned>(height); ++i) {
        // stop is read once per row, so a stop takes effect at the next row, and rows already done
        // keep their samples.
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        for (unsigned j = 0; j < width; ++j) {
            // The texel's lower corner is used, not its centre: with width 4, j 0 maps to u 0 and
            // j 3 to 0.75.
            const Ogre::Vector2 t(static_cast<float>(j) / static_cast<float>(width),
                                  static_cast<float>(i) / static_cast<float>(height));
            Ogre::Vector3 p;
            const Triangle* tri = nullptr;
            TexelSample& sample = texels[static_cast<size_t>(width) * i + j];
            if (findTexelPoint(t, p, &tri)) {
                const Ogre::Vector3& n = tri->getNormal();
                // The hemisphere starts r/20 off the surface along the normal and is built with
                // the reversed normal and radius r; the octree then gathers energy into it.
                HemiSphere h(p + n * (r / 20), -n, r);
                if (octree)
                    octree->gather(h);
                sample.energy = h.getSumEnergy();
                // obscuranceAt receives the texel's flat index together with its point and normal.
                sample.ratio = b ? b->obscuranceAt(*this, static_cast<size_t>(width) * i + j, p, n, maxD, circleDiv,
                                                   arcDiv)
                                 : 1.0f;
                sample.found = true;
            }
            // Every texel reports one point, found or not, matching the count beginLightMap added.
            if (b)
                b->processLightPoint(1);
        }
    }
}

// Releases the genes and the octree once all rows are done, so no row may run after it.
void SubSurface::endLightMap()
{
    destroyGens();
    destroyOctree();
    say("subsurface generate lightmap....end");
}

void SubSurface::genLightMap(unsigned w, float maxD, int circleDiv, int arcDiv)
{
    // A failed begin still releases the genes and the octree, as endLightMap would.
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
    // count is only added to, never reset, so the caller sets its start and can total several
    // surfaces in one variable.
    double sum = 0;
    for (const TexelSample& s : texels)
        if (s.found && s.energy > 0) {
            sum += Ogre::Math::Log(s.energy + 0.001f);
            ++count;
        }
    return static_cast<float>(sum);
}

// Fills unsampled texels outward from sampled ones, one ring per pass. States mean: 0 no value, 2
// a source for this pass, 1 filled during this pass. After each pass every non-zero state goes up
// by one, so texels just filled become the next pass's sources and older ones (3 and above) stop
// contributing. With zero passes nothing changes.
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
                // Only texels that have no value yet are filled.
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
                    // Neighbours filled earlier in this same pass hold 1, not 2, so a pass's
                    // result does not depend on scan order.
                    if (states[k] != 2)
                        continue;
                    sum += colours[k].colour;
                    ratio += colours[k].ratio;
                    ++count;
                }
                // The result is the average over the source neighbours among the eight: two
                // sources of 0.2 and 0.6 give 0.4.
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

// The colour is light times lightScale plus ambient, weighted by the texel's obscurance ratio and
// ambientFactor.
Ogre::ColourValue texelColour(const ColorThunk& t, float lightScale, const Ogre::ColourValue& ambient,
                              float ambientFactor)
{
    Ogre::ColourValue c = t.colour * lightScale + ambient * (ambientFactor * t.ratio);
    // Alpha becomes 1 unless the stored alpha is within float epsilon of zero, in which case the
    // computed sum is kept; saturate then clamps every channel to 0..1.
    c.a = std::fabs(t.colour.a) <= 1.1920929e-7f ? c.a : 1.0f;
    c.saturate();
    return c;
}

// Fills the map from stored colours, blurs and saves it.
bool paintAndSave(LightMap& map, const std::vector<ColorThunk>& colours, unsigned w, unsigned h, float lightScale,
                  float ambientFactor)
{
    // Without a baker, the ambient term is black.
    Lumivane* b = baker();
    const Ogre::ColourValue ambient = b ? b->getAmbient() : Ogre::ColourValue::Black;
    std::vector<unsigned char>& rgb = map.colourBytes();
    std::vector<unsigned char>& mask = map.maskBytes();
    for (unsigned i = 0; i < h; ++i)
        for (unsigned j = 0; j < w; ++j) {
            const size_t k = static_cast<size_t>(w) * i + j;
            const Ogre::ColourValue c = texelColour(colours[k], lightScale, ambient, ambientFactor);
            // rgb holds three bytes per texel and mask one, both in row order.
            rgb[3 * k] = LightMap::toByte(c.r);
            rgb[3 * k + 1] = LightMap::toByte(c.g);
            rgb[3 * k + 2] = LightMap::toByte(c.b);
            mask[k] = LightMap::toByte(c.a);
        }
    // The blur runs only after every texel is written, and before the save.
    map.gaussianBlur(3);
    std::string error;
    // A failed save is logged and returns false.
    if (!map.saveFile(&error)) {
        bakeLog("light map " + map.path() + " not written: " + error);
        return false;
    }
    return true;
}

} // namespace

// Turns gathered texels into colours and writes the map. The written, decoded and fresh state is
// cleared first, so a failure leaves nothing claiming a map. With no texels there is nothing to
// write and the result is true.
bool SubSurface::writeLightMap(float, float aok, int corrSize)
{
    written_ = false;
    decoded_.reset();
    textureFresh_ = false;
    if (texels.empty())
        return true;
    Lumivane* b = baker();
    const float lum = b ? b->getLumScale() : 1.0f;
    const float avg = b ? b->getAvgEnergy() : 1.0f;
    colours.assign(texels.size(), ColorThunk());
    std::vector<int> states(texels.size(), 0);
    for (size_t k = 0; k < texels.size(); ++k)
        if (texels[k].found) {
            // Energy relative to the average is tone-mapped by l/(l+1) into 0..1. With lum 1,
            // energy equal to avg gives l 1 and grey 0.5; three times avg gives 0.75.
            const float l = lum * texels[k].energy / avg;
            const float g = l / (l + 1);
            colours[k].colour = Ogre::ColourValue(g, g, g, 1);
            colours[k].ratio = texels[k].ratio;
            // Sampled texels are the correction's first sources; all others stay at 0.
            states[k] = 2;
        }
    // corrSize passes each spread one ring of texels into unsampled ones.
    correctBias(colours, states, corrSize, width, static_cast<unsigned>(height));
    destroyHemisphere();
    // The name becomes a file path, so a name that is not a plain file name is refused. Its
    // colours are dropped, which leaves rewriteLightMap and updateLightMap nothing to do for it.
    if (!isPlainFileName(lightMapName)) {
        bakeLog("light map name \"" + lightMapName + "\" is no plain file name: left out");
        colours.clear();
        return false;
    }
    // Without a baker, the colours stay but nothing is written.
    if (!b)
        return false;
    LightMap* map = b->createLightMap(lightMapPath(), width, static_cast<unsigned>(height),
                                      Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1));
    // The first write uses light scale 1 and aok as the ambient factor; rewriteLightMap uses the
    // stored scales instead.
    written_ = paintAndSave(*map, colours, width, static_cast<unsigned>(height), 1.0f, aok);
    return written_;
}

// Any earlier decode is released before anything else happens.
bool SubSurface::decodeWrittenMap()
{
    decoded_.reset();
    if (!written_)
        return false;
    // The file's own bytes through the engine's decoder: the texture shows
    // exactly what a texture loaded from the file would.
    std::ifstream in(lightMapPath(), std::ios::binary);
    // Reads the whole file into memory.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error other than reaching the end fails. A missing file yields empty bytes and fails
    // just below.
    if (!in.good() && !in.eof())
        return false;
    if (bytes.empty())
        return false;
    try {
        // The stream points into bytes without freeing it on close and is read-only; bytes stays
        // alive until load has returned.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
        auto image = std::make_unique<Ogre::Image>();
        // The bytes are decoded as jpg; a decode error is logged and nothing is kept.
        image->load(stream, "jpg");
        decoded_ = std::move(image);
    } catch (const Ogre::Exception& e) {
        bakeLog("light map " + lightMapName + ".jpg not read back: " + e.getDescription());
        return false;
    }
    return true;
}

bool SubSurface::loadDecodedMap()
{
    if (!decoded_)
        return false;
    // The picture is moved out first, so it is released on every path below, failures included,
    // and a second call returns false.
    const std::unique_ptr<Ogre::Image> image = std::move(decoded_);
    Ogre::TextureManager* tm = Ogre::TextureManager::getSingletonPtr();
    if (!tm || !written_)
        return false;
    const std::string texName = lightMapName + ".jpg";
    try {
        // A texture cached from an earlier file of this name would hide the new one.
        for (const std::string& old : {lightMapName, texName})
            if (tm->resourceExists(old))
                tm->remove(old);
        // The texture takes the map's name with .jpg added, which is the name updateLightMap and
        // createNewMaterial look for.
        tm->loadImage(texName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, *image);
        // Tells the next createNewMaterial not to remove this texture.
        textureFresh_ = true;
    } catch (const Ogre::Exception& e) {
        bakeLog("light map " + texName + " not made from its picture: " + e.getDescription());
        return false;
    }
    return true;
}

// Repaints the file from stored colours using the current scales. It returns true when there is
// nothing to repaint (no colours, no baker or a refused name), and paintAndSave's result
// otherwise.
bool SubSurface::rewriteLightMap()
{
    Lumivane* b = baker();
    if (colours.empty() || !b || !isPlainFileName(lightMapName))
        return true;
    const std::string path = lightMapPath();
    // The old map at this path is dropped before a new one is made in its place.
    b->destroyLightMap(path);
    LightMap* map = b->createLightMap(path, width, static_cast<unsigned>(height), Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1));
    return paintAndSave(*map, colours, width, static_cast<unsigned>(height), lightScale, ambientScale);
}

// Fills buffer with w*h RGBA texels and blurs it with sigma; colours must hold at least w*h
// entries and buffer 4*w*h bytes. Unlike paintAndSave, alpha comes straight from the stored
// colour.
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

// The scales are stored first, even when nothing is repainted, so a later rewriteLightMap uses
// them.
void SubSurface::updateLightMap(float ls, float as)
{
    lightScale = ls;
    ambientScale = as;
    // Nothing is repainted for a skipped surface, one with no colours, or one with no written map.
    if (skipped || colours.empty() || !written_)
        return;
    // The unit is found again by its texture on every call: materials may have been rebuilt.
    const std::string texName = lightMapName + ".jpg";
    // Uses the cloned material when one was named, and the source's material otherwise.
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(
        newMaterialName.empty() ? sourceMaterial : newMaterialName);
    if (!m || m->getNumTechniques() == 0)
        return;
    bool found = false;
    Ogre::Technique* tech = m->getTechnique(0);
    // Only the first technique is searched, across all its passes and units.
    for (unsigned short p = 0; p < tech->getNumPasses() && !found; ++p)
        for (unsigned short u = 0; u < tech->getPass(p)->getNumTextureUnitStates() && !found; ++u)
            found = tech->getPass(p)->getTextureUnitState(u)->getTextureName() == texName;
    if (!found)
        return;
    // Without a render system nothing is drawn, so there is nothing to repaint.
    if (!Ogre::Root::getSingletonPtr() || !Ogre::Root::getSingleton().getRenderSystem())
        return;
    Ogre::TexturePtr tex = Ogre::TextureManager::getSingleton().getByName(texName);
    if (!tex)
        return;
    try {
        // A map not drawn yet is read from its file first: its pixels are replaced below.
        if (!tex->isLoaded())
            tex->load();
    } catch (const Ogre::Exception& e) {
        bakeLog("light map " + texName + " not loaded: " + e.getDescription());
        return;
    }
    // Only a texture of the map's exact size is repainted; any other is left as is.
    if (tex->getWidth() != width || tex->getHeight() != static_cast<unsigned>(height))
        return;
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The buffer is blurred with sigma 3.
    fillBuff(buffer.data(), 3, static_cast<int>(width), height);
    std::vector<std::uint32_t> packed(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Each texel is packed to A8R8G8B8, the format the box declares.
    for (size_t k = 0; k < packed.size(); ++k)
        Ogre::PixelUtil::packColour(buffer[4 * k], buffer[4 * k + 1], buffer[4 * k + 2], buffer[4 * k + 3],
                                    Ogre::PF_A8R8G8B8, &packed[k]);
    try {
        const Ogre::PixelBox box(width, static_cast<Ogre::uint32>(height), 1, Ogre::PF_A8R8G8B8, packed.data());
        // Every mipmap level: a view from afar shows the smaller ones.
        for (std::uint32_t level = 0; level <= tex->getNumMipmaps(); ++level) {
            // The buffer of face 0 is written at each level, with the same full-size box for every
            // level. An exception ends the loop and is logged.
            const Ogre::HardwarePixelBufferSharedPtr& pixels = tex->getBuffer(0, level);
            if (pixels)
                pixels->blitFromMemory(box);
        }
    } catch (const Ogre::Exception& e) {
        bakeLog("light map " + texName + " not repainted: " + e.getDescription());
    }
}

} // namespace bake
