#pragma once

#include "bake/EntParam.h"
#include "bake/RayScene.h"

#include <OgreColourValue.h>
#include <OgreMath.h>
#include <OgreSingleton.h>
#include <OgreVector.h>

#include <boost/function.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Ogre {
class SceneManager;
}

namespace bake {

class BakeListener;
class LightMap;
class LightSource;
class ReloadListener;
class SubSurface;
class Surface;

/// The light-map baker: imports entities as surfaces, shoots light particles,
/// gathers them per texel with ambient obscurance and writes one grey JPEG per
/// submesh; afterwards hooks the maps into materials and retunes them.
/// Not thread-safe: its caller must not call it while a bake runs.
class Lumivane : public Ogre::Singleton<Lumivane> {
public:
    /// What the last bake did, for tools and benchmarks.
    struct Statistics {
        double emissionSeconds = 0;
        double texelSeconds = 0;
        double writeSeconds = 0;
        // Processor seconds of the whole process (every thread) in the same steps.
        double emissionCpuSeconds = 0;
        double texelCpuSeconds = 0;
        double writeCpuSeconds = 0;
        unsigned long long flights = 0;
        unsigned long long obscuranceRays = 0;
        unsigned long long texels = 0;
        int mapsWritten = 0;
        int mapsFailed = 0;
        bool stopped = false;
    };

    Lumivane(const Ogre::ColourValue& ambient, const float& radius, const std::string& meshFolder,
             const std::string& lightMapFolder);
    ~Lumivane();
    Lumivane(const Lumivane&) = delete;
    Lumivane& operator=(const Lumivane&) = delete;

    static Lumivane& getSingleton();
    static Lumivane* getSingletonPtr();

    const Ogre::ColourValue& getAmbient() const { return ambient_; }
    void setAmbient(const Ogre::ColourValue& c) { ambient_ = c; }
    float getRadius() const { return radius_; }
    void setRadius(const float& r) { radius_ = r; }
    float getMaxEffect() const { return maxEffect_; }
    const std::string& getMeshPath() const { return meshFolder_; }
    const std::string& getLightMapPath() const { return lightMapFolder_; }
    float getLumScale() const { return lumScale_; }
    void setLumScale(const float& v) { lumScale_ = v; }
    float getAvgEnergy() const { return avgEnergy_; }
    void setAvgEnergy(const float& v) { avgEnergy_ = v <= 0.01f ? 0.01f : v; }
    void setThreadCount(int n) { threadCount_ = n; }
    bool operator()(Ogre::SceneManager* manager);

    void clearModelsAndLights();
    void importBakeEnt(const std::vector<EntParam>& records);
    void fillSurface(EntParam& record);
    void buildSurface(EntParam& record);
    void createHouseSurface(EntParam& record) { fillSurface(record); }
    void createSurface(EntParam& record);
    LightSource* createLightSource(const std::string& name, const float& energy, const Ogre::Vector3& position,
                                   const Ogre::Vector3& direction, const Ogre::ColourValue& colour,
                                   const unsigned int& particleCount, const Ogre::Radian& angle,
                                   const int& maxBounces, float range);
    void addBakeListener(BakeListener* listener) { listener_ = listener; }
    void regOverFunction(boost::function<void()> f) { overFun_ = std::move(f); }
    void regReloadListener(ReloadListener* l) { reload_ = l; }

    /// Runs a bake; with `inThread` on a thread of its own and returns at once.
    void process(std::map<std::string, std::string>* params, bool inThread);
    /// Stops a running threaded bake within a second: no further map, no callback.
    void closeBake();
    void createNewMaterial();
    /// Makes the textures of the maps written by the last threaded bake from
    /// the pictures its threads read back, before createNewMaterial and
    /// before the house parts take their maps (UI thread, engine context):
    /// nothing is read or decoded here. Stops once `seconds` have passed
    /// (below 0: no limit); true when no picture is left. Maps without a
    /// picture are loaded from their files when first drawn, as before.
    bool loadDecodedMaps(double seconds = -1);
    /// Forgets an entity that went after its import (a model deleted during a
    /// bake): its submeshes get no material and its record no entity.
    void forgetEntity(const Ogre::Entity* entity);
    void updateLightMap(float lightScale, float ambientScale);
    void rewriteLightMap();

    void shineEnv();
    void genLightMap(unsigned int width, float maxD, int circleDiv, int arcDiv);
    void writeLightMap(float igk, float aok, int corrSize);
    float calcAmbientObscurancesRatio(const Ogre::Vector3& point, const Ogre::Vector3& normal, float maxD,
                                      int circleDiv, int arcDiv, float r1, float r2);
    /// The ratio of one texel, jittered from (seed, surface, submesh, texel).
    float obscuranceAt(const SubSurface& submesh, size_t texel, const Ogre::Vector3& point,
                       const Ogre::Vector3& normal, float maxD, int circleDiv, int arcDiv);
    void calcPixelAvgEnergy();
    void destroy();
    void calcLightSourceMaxEffect();
    static void sortSurfaces(const Ogre::Vector3& point, const std::vector<Surface*>& surfaces,
                             std::vector<unsigned int>& order);

    bool outPutMessage(const std::string& text);
    bool outDebugInfo(const std::string& text);
    bool addTris(int n);
    bool process(int n);
    bool reconstructTris(int n);
    bool addLightPoint(int n);
    bool processLightPoint(int n);

    LightMap* createLightMap(const std::string& path, unsigned int width, unsigned int height,
                             const Ogre::ColourValue& defaultColour);
    LightMap* getLightMap(const std::string& path) const;
    void destroyLightMap(const std::string& path);

    /// Queues a line for the engine log (any thread); written by flushLog.
    void queueLog(const std::string& text);
    /// Writes the queued lines in order; call on the thread that owns the engine log.
    void flushLog();

    void setRayKernel(RayScene::Kernel k) { kernel_ = k; }
    /// The scene of the current surfaces, built on first use after an import.
    const RayScene& rayScene();
    const std::vector<Surface*>& getSurfaces() const { return surfaces_; }
    const Statistics& statistics() const { return stats_; }
    /// Rebuilt meshes of the last import that could not be written to the
    /// mesh folder (each logged), and the first one's reason.
    int meshesNotExported() const { return meshesNotExported_; }
    const std::string& meshExportError() const { return meshExportError_; }
    void noteMeshNotExported(const std::string& why)
    {
        if (meshesNotExported_++ == 0)
            meshExportError_ = why;
    }
    std::uint64_t seed() const { return seed_; }
    void setSeed(std::uint64_t s) { seed_ = s; }
    /// Waits for the last bake thread.
    void join();

private:
    void runBake(bool inThread);
    void addSurface(Surface* s);
    void releaseSurfaces();

    std::map<std::string, LightSource*> lights_;
    std::vector<Surface*> surfaces_;
    std::map<std::string, LightMap*> lightMaps_;
    Ogre::SceneManager* sceneManager_ = nullptr;
    Ogre::ColourValue ambient_;
    float maxEffect_ = 1;
    float radius_;
    boost::function<void()> overFun_;
    BakeListener* listener_ = nullptr;
    bool inThread_ = false;
    std::thread thread_;
    ReloadListener* reload_ = nullptr;
    std::string meshFolder_;
    std::string lightMapFolder_;
    std::vector<EntParam> records_;
    int threadCount_ = 1;
    float lumScale_ = 1;
    float avgEnergy_ = 1;

    std::map<std::string, std::string> params_;
    std::atomic<bool> stop_{false};    // any stop: closing or a failure
    std::atomic<bool> closing_{false}; // closeBake: no further map, no callback
    bool decodeMaps_ = false;           // read written maps back for loadDecodedMaps
    std::mutex logMutex_;
    mutable std::mutex mapsMutex_; // the registry, filled by the writers of a bake
    std::deque<std::string> log_;
    RayScene::Kernel kernel_ = RayScene::Kernel::Embree;
    std::unique_ptr<RayScene> scene_;
    std::uint64_t seed_ = 0;
    Statistics stats_;
    int meshesNotExported_ = 0;
    std::string meshExportError_;
    std::atomic<unsigned long long> obscuranceRays_{0};
};

} // namespace bake
