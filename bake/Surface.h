#pragma once

#include "bake/RayScene.h"

#include <OgreAxisAlignedBox.h>
#include <OgreRay.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace bake {

class EntParam;
class SubSurface;

/// One baked entity: its submeshes in world space.
class Surface {
public:
    explicit Surface(EntParam& record);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    /// Bakes on the entity's own mesh and light-map coordinates.
    void fill();
    /// Charts the submeshes and builds and exports the rebuilt mesh.
    void build();

    float intersectWithRay(const Ogre::Ray& ray, float maxDistance) const;
    float intersectWithRay(const Ogre::Ray& ray, float maxDistance, RayScene::Hit& hit) const;

    void genLightMap(unsigned width, float maxD, int circleDiv, int arcDiv);
    /// Number of maps that should have been written and were not.
    int writeLightMap(float igk, float aok, int corrSize);
    void rewriteLightMap();
    void updateLightMap(float lightScale, float ambientScale);
    void createNewMaterial();
    void destroy();
    float getSumEnergy(int& texels) const;
    float getMaxLightEffect() const;
    const Ogre::Vector3& getPosition() const { return position; }
    static std::string getMeshFilePath(const std::string& name);

    Ogre::AxisAlignedBox box;
    std::vector<SubSurface*> submeshes;
    std::string unused;
    Ogre::Vector3 position;
    EntParam* record;
};

} // namespace bake
