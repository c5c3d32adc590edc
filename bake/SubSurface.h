#pragma once

#include "bake/ColorThunk.h"
#include "bake/RayScene.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMesh.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Image;
class SubMesh;
class TextureUnitState;
} // namespace Ogre

namespace bake {

class EnergyParticleGene;
class EntParam;
class GeneOctree;
class Rectangle;
class Triangle;

/// One submesh of a baked entity: its world triangles, light-map layout,
/// deposits, texel results and texel colours.
class SubSurface {
public:
    /// What a texel gathered: energy sum and obscurance ratio, when it found a surface point.
    struct TexelSample {
        float energy = 0;
        float ratio = 0;
        bool found = false;
    };

    SubSurface(int index, Ogre::SubMesh* source, EntParam& record);
    ~SubSurface();
    SubSurface(const SubSurface&) = delete;
    SubSurface& operator=(const SubSurface&) = delete;

    /// Reads the submesh's triangles; with `generate` also charts and packs them.
    void buildTriNet(bool generate);
    void genLightMapCoordset(std::vector<Triangle*>& work);
    static Triangle* getMaxNormalTriangle(const std::vector<Triangle*>& work);

    float intersectWithRay(const Ogre::Ray& ray, float maxDistance) const;
    float intersectWithRay(const Ogre::Ray& ray, float maxDistance, RayScene::Hit& hit) const;

    void addParticleGene(EnergyParticleGene* gene);

    /// Texel pass: preparation (enlargement, grid), rows [first, last), end (genes, octree released).
    bool beginLightMap(unsigned width);
    void genLightMapRows(unsigned firstRow, unsigned lastRow, float maxD, int circleDiv, int arcDiv,
                         const std::atomic<bool>* stop);
    void endLightMap();
    /// The whole texel pass on this thread.
    void genLightMap(unsigned width, float maxD, int circleDiv, int arcDiv);
    /// The surface point a texel (corner t) covers, with the triangle taken; false for none.
    bool findTexelPoint(const Ogre::Vector2& t, Ogre::Vector3& point, const Triangle** taken) const;

    float getSumEnergy(int& texels) const;
    float getMaxLightEffect() const { return 1.0f; }

    /// Writes the light map; false when one should have been written and was not.
    bool writeLightMap(float igk, float aok, int corrSize);
    static void correctBias(std::vector<ColorThunk>& colours, std::vector<int>& states, int passes,
                            unsigned width, unsigned height);
    bool rewriteLightMap();
    void updateLightMap(float lightScale, float ambientScale);
    void fillBuff(unsigned char* buffer, float sigma, int w, int h) const;
    bool hasWrittenMap() const { return written_; }
    /// Reads the written map back as the engine decodes a picture file, for a
    /// texture made from it later: the bake's threads read and decode, the
    /// UI thread only uploads. False, nothing kept, when it cannot be read.
    bool decodeWrittenMap();
    /// Makes the map's texture from the decoded picture (UI thread, engine
    /// context), replacing a texture of that name; false when there is none.
    bool loadDecodedMap();
    bool hasDecodedMap() const { return static_cast<bool>(decoded_); }

    void createSubMesh(Ogre::MeshPtr mesh);
    static void cloneSubMesh(Ogre::SubMesh* source, Ogre::SubMesh* target);
    unsigned getRectangleIndexMap(std::vector<std::map<int, unsigned>>& perChart) const;
    unsigned getIndexCount() const;
    void createNewMaterial();

    const Ogre::AxisAlignedBox& getAABB() const { return box; }
    void destroy();
    void destroyGens();
    void destroyOctree();
    void destroyHemisphere();
    std::string lightMapPath() const;

    Ogre::SubMesh* source; // read while importing only; null once its entity is forgotten
    std::string sourceMaterial; // the source's material, kept: the bake and later calls never read the source
    Ogre::AxisAlignedBox box;
    std::vector<Rectangle*> charts;
    std::string lightMapName;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    unsigned width = 0;
    int height = 0;
    std::vector<TexelSample> texels;
    std::vector<ColorThunk> colours;
    std::vector<EnergyParticleGene*> genes;
    Ogre::TextureUnitState* lightMapUnit = nullptr; // valid only while its material lives
    bool skipped = false;
    GeneOctree* octree = nullptr;
    float lightScale = 1;
    float ambientScale = 1;
    EntParam* record;
    float scale;
    float reflectRatio;
    std::vector<Triangle*> triangles;
    int index;
    std::string newMaterialName;
    unsigned lightMapSet = 0;
    int surfaceIndex = 0; // position of its surface in the baker, for repeatable jitter

private:
    /// Per triangle, its light-map corners' box (x 1000, as the texel tests
    /// see them) and whether a texel square outside it by a margin can be
    /// passed over: both texel tests answer no there. Made by beginLightMap.
    struct TexelReach {
        float minX, minY, maxX, maxY;
        bool skippable;
    };
    std::vector<TexelReach> reach_;
    void measureReach();

    bool ownsTriangles_ = false;
    bool written_ = false;
    std::unique_ptr<Ogre::Image> decoded_; // the written map as read back, until its texture is made
    bool textureFresh_ = false;             // its texture made from this bake's map
    bool dropped_ = false; // left out whole: a layout that cannot be built
};

} // namespace bake
