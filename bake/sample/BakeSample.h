#pragma once

#include "bake/EntParam.h"
#include "house3d/GridPlan.h"

#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class SceneManager;
} // namespace Ogre

namespace HOUSE3D {
class CHouse;
class OgreEngine;
class OgreMeshBackend;
} // namespace HOUSE3D

namespace bake {

class Lumivane;

/// A furnished, lit sample for the baker's tool and benchmark, on a running
/// (headless) engine: a grid of 5 x 4 x 2.8 m rooms (plan units) with a door and a
/// 1.2 m window each, a table and two boxes (one turned a quarter) per room
/// as models, one light 0.3 m under each ceiling centre, and the records
/// the bake front end would make for them.
class BakeSample {
public:
    struct Light {
        std::string name;
        Ogre::Vector3 position;
    };

    /// Borrows the running engine for its meshes, materials and entities.
    explicit BakeSample(HOUSE3D::OgreEngine& engine);
    ~BakeSample();
    BakeSample(const BakeSample&) = delete;
    BakeSample& operator=(const BakeSample&) = delete;

    /// Builds `rooms` rooms (a grid as square as the count allows).
    void build(int rooms);

    std::vector<EntParam>& records() { return records_; }
    const std::vector<Light>& lights() const { return lights_; }
    /// The lights with the light dialog's defaults.
    void createLights(Lumivane& baker) const;
    /// The bake dialog's defaults with the given width, threads and seed.
    /// The sample's rooms for a grid plan: 5 x 4 x 2.8 m with a door and a 1.2 m window each.
    static HOUSE3D::GridPlanOptions roomOptions();
    static std::map<std::string, std::string> bakeParams(unsigned width, int threads, std::uint64_t seed);
    /// World triangles with light-map coordinates, one object per submesh, and
    /// a side file OBJ + ".txt" with the light and each map's size.
    bool exportObj(const std::string& path, const Lumivane& baker, std::string& error) const;

    Ogre::SceneManager* sceneManager() { return scene_; }

private:
    void addModel(const std::string& entityName, const std::string& meshName, const std::string& material,
                  const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    void addHousePart(const std::string& meshName);

    HOUSE3D::OgreEngine& engine_;
    Ogre::SceneManager* scene_ = nullptr;
    std::unique_ptr<HOUSE3D::OgreMeshBackend> backend_;
    std::unique_ptr<HOUSE3D::CHouse> house_;
    std::vector<EntParam> records_;
    std::vector<Light> lights_;
};

} // namespace bake
