/*
 * Drives a light-map bake: imported entity records become Surface objects held by a lazily built
 * RayScene, each LightSource shoots and traces its particles, worker threads fill texel rows with
 * gathered energy and ambient obscurance, and more workers write one map per submesh. process runs
 * these steps either on the caller's thread or on thread_. Import, clear, destroy and material
 * steps first join any running bake. Bake and worker threads report through queueLog, and those
 * lines reach the engine log only in flushLog. stop_ and closing_ are atomics polled between units
 * of work, so a stop takes effect at the next check.
 */
#include "bake/Lumivane.h"

#include "bake/BakeListener.h"
#include "bake/BakeLog.h"
#include "bake/EnergyParticle.h"
#include "bake/LightMap.h"
#include "bake/LightSource.h"
#include "bake/RandomStream.h"
#include "bake/SubSurface.h"
#include "bake/Surface.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>
#include <OgreMatrix3.h>
#include <OgreQuaternion.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>

// The singleton pointer starts null, so getSingletonPtr returns null until a Lumivane exists.
template <> bake::Lumivane* Ogre::Singleton<bake::Lumivane>::msSingleton = nullptr;

namespace bake {

// Logging from any thread is queued rather than written. Without a Lumivane, the text is dropped.
void bakeLog(const std::string& text)
{
    if (Lumivane* b = Lumivane::getSingletonPtr())
        b->queueLog(text);
}

namespace {

void ensureFolder(const std::string& folder)
{
    std::string path = folder;
    // Backslashes become slashes so that the path works with boost::filesystem. An empty folder
    // name creates nothing.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && !boost::filesystem::exists(path))
        boost::filesystem::create_directories(path);
}

// A rebuilt mesh adds one texture-coordinate set above the highest; 8 sets is the engine's limit.
bool buildable(const EntParam& record)
{
    if (!record.entity || !record.entity->getMesh())
        return true;
    Ogre::MeshPtr mesh = record.entity->getMesh();
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sm = mesh->getSubMesh(i);
        const Ogre::VertexData* vd = sm->useSharedVertices ? mesh->sharedVertexData : sm->vertexData;
        if (!vd)
            continue;
        for (const Ogre::VertexElement& e : vd->vertexDeclaration->getElements())
            if (e.getSemantic() == Ogre::VES_TEXTURE_COORDINATES && e.getIndex() >= 7) {
                bakeLog("entity " + record.name + " left out: no texture-coordinate set left for its light map");
                return false;
            }
    }
    return true;
}

// Obscurance rays cast by this thread since its texel work began; added to
// the bake's total once per worker, not once per texel on a shared counter.
thread_local unsigned long long threadObscuranceRays = 0;

double cpuSeconds()
{
    timespec t{};
    // This is CPU time for the whole process, so time spent on every worker thread counts too.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string param(const std::map<std::string, std::string>& m, const char* key)
{
    auto it = m.find(key);
    // A missing key gives an empty string, which the StringConverter parse calls turn into their
    // default of 0.
    return it == m.end() ? std::string() : it->second;
}

} // namespace

Lumivane::Lumivane(const Ogre::ColourValue& ambient, const float& radius, const std::string& meshFolder,
                   const std::string& lightMapFolder)
    : ambient_(ambient), radius_(radius <= 0 ? 0.1f : radius), meshFolder_(meshFolder),
      lightMapFolder_(lightMapFolder)
{
    ensureFolder(meshFolder_);
    ensureFolder(lightMapFolder_);
}

Lumivane::~Lumivane()
{
    // Both flags are set before joining, so a running bake leaves at its next check and skips its
    // completion callback.
    closing_ = true;
    stop_ = true;
    join();
    flushLog();
    for (auto& [path, map] : lightMaps_)
        delete map;
    lightMaps_.clear();
    // Surfaces are released after the maps and before the lights.
    releaseSurfaces();
    for (auto& [name, light] : lights_)
        delete light;
    lights_.clear();
}

Lumivane& Lumivane::getSingleton() { return *msSingleton; }
Lumivane* Lumivane::getSingletonPtr() { return msSingleton; }

bool Lumivane::operator()(Ogre::SceneManager* manager)
{
    if (!manager)
        return false;
    sceneManager_ = manager;
    return true;
}

void Lumivane::join()
{
    if (thread_.joinable())
        thread_.join();
}

void Lumivane::releaseSurfaces()
{
    // The scene is built from surfaces_, so it is dropped before they are deleted.
    scene_.reset();
    for (Surface* s : surfaces_)
        delete s;
    surfaces_.clear();
}

void Lumivane::clearModelsAndLights()
{
    join();
    flushLog();
    for (auto& [path, map] : lightMaps_)
        delete map;
    lightMaps_.clear();
    releaseSurfaces();
}

void Lumivane::importBakeEnt(const std::vector<EntParam>& records)
{
    // The bake thread must not be reading surfaces while they are replaced.
    join();
    flushLog();
    // Surfaces point into the stored records: release them before replacing the records.
    releaseSurfaces();
    records_ = records;
    meshesNotExported_ = 0;
    meshExportError_.clear();
    for (EntParam& r : records_) {
        if (!r.entity) {
            queueLog("record " + r.name + " has no entity: left out");
            continue;
        }
        // Records that keep their mesh or own a map are filled from the existing mesh; the others
        // get a rebuilt mesh.
        if (r.keepMesh || r.ownMap)
            fillSurface(r);
        else
            buildSurface(r);
    }
    flushLog();
}

void Lumivane::addSurface(Surface* s)
{
    // Each submesh records the index its surface will have in surfaces_. obscuranceAt mixes this
    // index into its jitter key.
    for (SubSurface* sub : s->submeshes)
        sub->surfaceIndex = static_cast<int>(surfaces_.size());
    surfaces_.push_back(s);
    // Any new surface invalidates the scene, and the next rayScene call rebuilds it.
    scene_.reset();
}

void Lumivane::fillSurface(EntParam& record)
{
    auto* s = new Surface(record);
    s->fill();
    addSurface(s);
}

void Lumivane::buildSurface(EntParam& record)
{
    // An entity with no texture-coordinate set left is logged and skipped, so it gets no surface.
    if (!buildable(record))
        return;
    auto* s = new Surface(record);
    s->build();
    addSurface(s);
}

void Lumivane::createSurface(EntParam& record)
{
    if (record.ownMap)
        fillSurface(record);
    else
        buildSurface(record);
}

LightSource* Lumivane::createLightSource(const std::string& name, const float& energy, const Ogre::Vector3& position,
                                         const Ogre::Vector3& direction, const Ogre::ColourValue& colour,
                                         const unsigned int& particleCount, const Ogre::Radian& angle,
                                         const int& maxBounces, float range)
{
    auto it = lights_.find(name);
    if (it != lights_.end()) {
        // A light with the same name is replaced. A pointer returned earlier for that name refers
        // to the deleted light.
        delete it->second;
        lights_.erase(it);
    }
    auto* light = new LightSource(energy, position, direction, colour, particleCount, angle, maxBounces, range);
    lights_[name] = light;
    return light;
}

const RayScene& Lumivane::rayScene()
{
    // The scene is built once per set of surfaces, with the kernel chosen by setRayKernel at the
    // time of building.
    if (!scene_)
        scene_.reset(new RayScene(surfaces_, kernel_));
    return *scene_;
}

void Lumivane::process(std::map<std::string, std::string>* params, bool inThread)
{
    // A previous threaded bake is joined first, so only one bake thread runs at a time.
    join();
    flushLog();
    stop_ = false;
    closing_ = false;
    stats_ = Statistics();
    // A null params pointer gives an empty map, so every parameter reads as 0.
    params_ = params ? *params : std::map<std::string, std::string>();
    // Only what is drawn needs its maps as textures; a bake on the caller's
    // thread gains nothing from reading them back first.
    decodeMaps_ = inThread && Ogre::Root::getSingletonPtr() && Ogre::Root::getSingleton().getRenderSystem();
    if (!inThread) {
        inThread_ = false;
        runBake(false);
        flushLog();
        return;
    }
    // The thread captures this, so the Lumivane must outlive the bake. The destructor and the next
    // process call join it.
    thread_ = std::thread([this] { runBake(true); });
}

void Lumivane::runBake(bool inThread)
{
    if (inThread) {
        inThread_ = true;
        if (listener_)
            outPutMessage("enter thread");
    }
    const std::string seedText = param(params_, "Seed");
    // The seed is parsed as a base-10 integer, and a missing Seed gives 0. Every light's and
    // texel's random stream derives from it.
    seed_ = seedText.empty() ? 0 : std::strtoull(seedText.c_str(), nullptr, 10);
    bool failed = false;
    try {
        rayScene();
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        shineEnv();
        stats_.emissionSeconds = secondsSince(start);
        stats_.emissionCpuSeconds = cpuSeconds() - cpu;
        // Only a threaded bake takes ThreadCount and IGK from params. On the caller's thread, the
        // values set through setters stay in force.
        if (inThread) {
            threadCount_ = Ogre::StringConverter::parseInt(param(params_, "ThreadCount"));
            lumScale_ = Ogre::StringConverter::parseReal(param(params_, "IGK"));
        }
        start = std::chrono::steady_clock::now();
        cpu = cpuSeconds();
        genLightMap(Ogre::StringConverter::parseUnsignedInt(param(params_, "Width")),
                    Ogre::StringConverter::parseReal(param(params_, "MaxD")),
                    Ogre::StringConverter::parseInt(param(params_, "CircleDiv")),
                    Ogre::StringConverter::parseInt(param(params_, "ArcDiv")));
        stats_.texelSeconds = secondsSince(start);
        stats_.texelCpuSeconds = cpuSeconds() - cpu;
        start = std::chrono::steady_clock::now();
        cpu = cpuSeconds();
        writeLightMap(Ogre::StringConverter::parseReal(param(params_, "IGK")),
                      Ogre::StringConverter::parseReal(param(params_, "AOK")),
                      Ogre::StringConverter::parseInt(param(params_, "CorrSize")));
        stats_.writeSeconds = secondsSince(start);
        stats_.writeCpuSeconds = cpuSeconds() - cpu;
    } catch (const std::exception& e) {
        queueLog(std::string("bake stopped by an error: ") + e.what());
        failed = true;
    } catch (...) {
        queueLog("bake stopped by an unknown error");
        failed = true;
    }
    // A bake counts as stopped if it threw or if anything raised stop_, including a worker that
    // failed.
    stats_.stopped = failed || stop_;
    // After closeBake or destruction, the completion callback is skipped.
    if (closing_) {
        queueLog("bake closed");
        return;
    }
    queueLog("Enter BakeOver");
    if (overFun_) {
        queueLog("mOverFun=");
        try {
            // When the bake is threaded, the callback runs on the bake thread. An exception it
            // throws is logged and swallowed.
            overFun_();
        } catch (...) {
            queueLog("completion callback failed");
        }
        queueLog("mOverFun over");
    }
    queueLog("exit threadProc");
}

void Lumivane::closeBake()
{
    // Without a running thread there is nothing to stop, and the queued log is not flushed here.
    if (!thread_.joinable())
        return;
    closing_ = true;
    stop_ = true;
    thread_.join();
    flushLog();
}

void Lumivane::shineEnv()
{
    const RayScene& scene = rayScene();
    for (auto& [name, light] : lights_) {
        if (stop_)
            return;
        outPutMessage(name + " lightsource ...start to radiate " + std::to_string(light->getNumOfParticle()) +
                      " lines.");
        // Each light's stream depends only on the seed and the light's name, so its particles do
        // not change when other lights are added or reordered.
        RandomStream random(RandomStream::mix(seed_, RandomStream::hashText(name)));
        light->shineEnv(scene, random, &stop_);
        stats_.flights += light->flights();
        outPutMessage(name + " lightsource ...finish radiating lines.");
    }
}

// Rows are split into blocks of kRows. A height of 10 gives blocks [0,4), [4,8) and [8,10), so n
// is 3 and remaining starts at 3.
void Lumivane::genLightMap(unsigned int width, float maxD, int circleDiv, int arcDiv)
{
    outPutMessage("generate lightmap....start");
    const int workers = std::max(1, threadCount_);
    rayScene();
    obscuranceRays_ = 0;

    // Every submesh is prepared (enlarged, announced) before any worker starts,
    // and closed (genes, octree, end text) by whichever worker ends its last rows.
    struct Block {
        SubSurface* sub;
        size_t slot;
        unsigned first, last;
    };
    constexpr unsigned kRows = 4;
    std::vector<Block> blocks;
    std::vector<SubSurface*> prepared;
    std::vector<int> blockCounts;
    // A map of the largest width takes tens of milliseconds to lay out: a
    // stop is looked for before each one.
    for (Surface* s : surfaces_)
        for (SubSurface* sub : s->submeshes) {
            if (stop_)
                return;
            if (!sub->beginLightMap(width)) {
                // A submesh that cannot begin its map releases its genes and octree and gets no
                // blocks.
                sub->destroyGens();
                sub->destroyOctree();
                continue;
            }
            int n = 0;
            for (unsigned r = 0; r < static_cast<unsigned>(sub->height); r += kRows, ++n)
                blocks.push_back({sub, prepared.size(), r, std::min(r + kRows, static_cast<unsigned>(sub->height))});
            prepared.push_back(sub);
            blockCounts.push_back(n);
            stats_.texels += static_cast<unsigned long long>(sub->width) * static_cast<unsigned>(sub->height);
            // A submesh with no rows is ended at once, because no worker would ever reach it.
            if (n == 0)
                sub->endLightMap();
        }
    // The array holds one extra counter, so it is never sized zero.
    std::unique_ptr<std::atomic<int>[]> remaining(new std::atomic<int>[prepared.size() + 1]);
    for (size_t i = 0; i < prepared.size(); ++i)
        remaining[i] = blockCounts[i];
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&] {
        threadObscuranceRays = 0;
        // The destructor adds this thread's ray count to the shared total however the lambda
        // leaves: by return or by a caught exception.
        struct AddRays {
            std::atomic<unsigned long long>& total;
            ~AddRays() { total += threadObscuranceRays; }
        } addRays{obscuranceRays_};
        try {
            for (;;) {
                if (stop_)
                    return;
                // fetch_add gives each block to exactly one worker.
                const size_t i = next.fetch_add(1);
                if (i >= blocks.size())
                    return;
                const Block& b = blocks[i];
                b.sub->genLightMapRows(b.first, b.last, maxD, circleDiv, arcDiv, &stop_);
                // The decrement that reaches zero belongs to exactly one worker, so endLightMap
                // runs once, after the submesh's last block.
                if (--remaining[b.slot] == 0)
                    b.sub->endLightMap();
            }
        } catch (const std::exception& e) {
            queueLog(std::string("texel worker stopped by an error: ") + e.what());
            std::lock_guard<std::mutex> lock(errorMutex);
            // Only the first error is kept. Setting stop_ makes the other workers leave at their
            // next check.
            if (!error)
                error = std::current_exception();
            stop_ = true;
        }
    };
    std::vector<std::thread> threads;
    // No more threads start than there are blocks. With one worker, the work runs on the current
    // thread.
    const int started = std::min<int>(workers, static_cast<int>(std::max<size_t>(1, blocks.size())));
    if (blocks.empty()) {
        // nothing to do
    } else if (started == 1) {
        work();
    } else {
        for (int t = 0; t < started; ++t)
            threads.emplace_back(work);
        for (std::thread& t : threads)
            t.join();
    }
    stats_.obscuranceRays = obscuranceRays_;
    if (error) {
        // The error is rethrown only after all workers have joined, so runBake catches it with no
        // thread still running.
        std::rethrow_exception(error);
    }
    if (stop_)
        return;
    calcPixelAvgEnergy();
    outPutMessage("generate lightmap....end");
}

float Lumivane::calcAmbientObscurancesRatio(const Ogre::Vector3& p, const Ogre::Vector3& n, float maxD, int M, int N,
                                            float r1, float r2)
{
    // A grid smaller than 2x2, or a maxD that is not positive, counts as fully open and returns 1.
    if (M < 2 || N < 2 || maxD <= 0)
        return 1.0f;
    const RayScene& scene = rayScene();
    Ogre::Matrix3 turn;
    Ogre::Vector3::UNIT_Y.getRotationTo(n).ToRotationMatrix(turn);
    // Cosine-weighted samples about +Y on an M x N grid, jittered, turned to the normal.
    float cosPhi[64], sinPhi[64], cosTheta[64], sinTheta[64];
    // The first 64 angles on each axis are tabled. Larger grids compute the rest inside the loop.
    const int m = std::min(M, 64), k = std::min(N, 64);
    for (int i = 0; i < m; ++i) {
        const float phi = (static_cast<float>(i) + r1) * 2 * Ogre::Math::PI / static_cast<float>(M);
        cosPhi[i] = std::cos(phi);
        sinPhi[i] = std::sin(phi);
    }
    for (int j = 0; j < k; ++j) {
        // θ = asin(√u) makes sin²θ uniform, which weights samples by cosine. For N=4, j=0 and
        // r2=0.5, sinθ = √0.125 ≈ 0.354.
        const float theta = std::asin(std::sqrt((static_cast<float>(j) + r2) / static_cast<float>(N)));
        cosTheta[j] = std::cos(theta);
        sinTheta[j] = std::sin(theta);
    }
    float sum = 0;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j) {
            float cp, sp, ct, st;
            if (i < m && j < k) {
                cp = cosPhi[i], sp = sinPhi[i], ct = cosTheta[j], st = sinTheta[j];
            } else {
                const float phi = (static_cast<float>(i) + r1) * 2 * Ogre::Math::PI / static_cast<float>(M);
                const float theta = std::asin(std::sqrt((static_cast<float>(j) + r2) / static_cast<float>(N)));
                cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
            }
            Ogre::Vector3 s(cp * st, ct, sp * st);
            s.normalise();
            const Ogre::Ray ray(p, turn * s);
            // Hits beyond maxD count as maxD: rays that far need not be traced.
            const float d = scene.nearestBeyondZero(ray, maxD);
            // A result of zero or less counts as a miss at maxD, and so does a hit beyond maxD.
            const float nearest = std::min(d > 0 ? d : maxD, maxD);
            // Each ray adds between 0 and 1: a miss adds 1, and a hit at maxD/4 adds 0.5. The mean
            // is therefore 1 when nothing is near.
            sum += std::sqrt(nearest / maxD);
        }
    // The count goes to the thread-local total, which the texel worker adds to obscuranceRays_
    // when it ends.
    threadObscuranceRays += static_cast<unsigned long long>(M) * static_cast<unsigned long long>(N);
    return sum / static_cast<float>(M * N);
}

float Lumivane::obscuranceAt(const SubSurface& sub, size_t texel, const Ogre::Vector3& p, const Ogre::Vector3& n,
                             float maxD, int circleDiv, int arcDiv)
{
    // The jitter depends only on the seed and the texel's identity, so results do not depend on
    // which worker takes which block.
    std::uint64_t key = RandomStream::mix(seed_, static_cast<std::uint64_t>(sub.surfaceIndex));
    key = RandomStream::mix(key, static_cast<std::uint64_t>(sub.index));
    RandomStream random(RandomStream::mix(key, texel));
    const float r1 = random.unit();
    const float r2 = random.unit();
    return calcAmbientObscurancesRatio(p, n, maxD, circleDiv, arcDiv, r1, r2);
}

// The log-average energy of the lit texels: the tone mapping divides by it, so
// a texel of average exposure maps to the same grey whatever the light's
// energy, and unlit faces cannot push every lit texel to white.
void Lumivane::calcPixelAvgEnergy()
{
    double sum = 0;
    int count = 0;
    // getSumEnergy adds to count as well as returning its share of the sum.
    for (Surface* s : surfaces_)
        sum += s->getSumEnergy(count);
    if (count < 1) {
        // setAvgEnergy raises this to its 0.01 floor.
        setAvgEnergy(0);
        return;
    }
    avgEnergy_ = static_cast<float>(std::exp(sum / count));
}

// The maps are independent of each other: the workers of the texel pass
// write them, taking submeshes from a shared counter. Each map's bytes depend
// only on its own texels.
void Lumivane::writeLightMap(float igk, float aok, int corrSize)
{
    std::vector<SubSurface*> subs;
    for (Surface* s : surfaces_)
        for (SubSurface* sub : s->submeshes)
            subs.push_back(sub);
    // 0 not tried, 1 written, 2 failed, 3 nothing to write
    std::vector<unsigned char> outcome(subs.size(), 0);
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&] {
        try {
            for (;;) {
                if (stop_)
                    return;
                const size_t i = next.fetch_add(1);
                if (i >= subs.size())
                    return;
                // A submesh that had no texels but reports success counts as 3, so it is counted
                // as neither written nor failed.
                const bool had = !subs[i]->texels.empty();
                outcome[i] = !subs[i]->writeLightMap(igk, aok, corrSize) ? 2 : (had ? 1 : 3);
                // Written maps are read back only when process found a render system for a
                // threaded bake.
                if (outcome[i] == 1 && decodeMaps_)
                    subs[i]->decodeWrittenMap();
            }
        } catch (const std::exception& e) {
            queueLog(std::string("light-map writer stopped by an error: ") + e.what());
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error)
                error = std::current_exception();
            stop_ = true;
        }
    };
    // The pool is capped at the number of submeshes, and with one it runs on the current thread.
    const int started = std::min<int>(std::max(1, threadCount_), static_cast<int>(std::max<size_t>(1, subs.size())));
    if (started <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < started; ++t)
            threads.emplace_back(work);
        for (std::thread& t : threads)
            t.join();
    }
    for (unsigned char o : outcome) {
        stats_.mapsWritten += o == 1;
        stats_.mapsFailed += o == 2;
    }
    if (error)
        std::rethrow_exception(error);
}

bool Lumivane::loadDecodedMaps(double seconds)
{
    join();
    const auto start = std::chrono::steady_clock::now();
    for (Surface* s : surfaces_)
        for (SubSurface* sub : s->submeshes) {
            if (!sub->hasDecodedMap())
                continue;
            // The time is checked before each load, so a limit of 0 loads nothing and returns
            // false when any picture is waiting.
            if (seconds >= 0 && secondsSince(start) >= seconds) {
                flushLog();
                return false;
            }
            sub->loadDecodedMap();
        }
    flushLog();
    return true;
}

void Lumivane::createNewMaterial()
{
    join();
    flushLog();
    for (Surface* s : surfaces_)
        s->createNewMaterial();
    flushLog();
}

void Lumivane::forgetEntity(const Ogre::Entity* entity)
{
    if (!entity)
        return;
    join();
    // Submeshes of the entity lose their source, and records lose their entity. The surfaces
    // themselves are kept.
    for (Surface* s : surfaces_)
        for (SubSurface* sub : s->submeshes)
            if (sub->record && sub->record->entity == entity)
                sub->source = nullptr;
    for (EntParam& r : records_)
        if (r.entity == entity)
            r.entity = nullptr;
}

void Lumivane::updateLightMap(float lightScale, float ambientScale)
{
    flushLog();
    for (Surface* s : surfaces_)
        s->updateLightMap(lightScale, ambientScale);
    flushLog();
}

void Lumivane::rewriteLightMap()
{
    flushLog();
    for (Surface* s : surfaces_)
        s->rewriteLightMap();
    flushLog();
}

void Lumivane::destroy()
{
    join();
    for (auto& [name, light] : lights_)
        delete light;
    lights_.clear();
    for (Surface* s : surfaces_)
        s->destroy();
    scene_.reset();
}

void Lumivane::calcLightSourceMaxEffect()
{
    // maxEffect_ only grows: it starts at 1 and takes the largest surface effect seen across
    // calls.
    for (Surface* s : surfaces_)
        maxEffect_ = std::max(maxEffect_, s->getMaxLightEffect());
}

// Fills order with the indices of surfaces. For each position i, a later index is swapped forward
// when its surface's squared distance to point is below the distance of the index held at i when
// the pass for i began. surfaces itself is not changed.
void Lumivane::sortSurfaces(const Ogre::Vector3& point, const std::vector<Surface*>& surfaces,
                            std::vector<unsigned int>& order)
{
    order.resize(surfaces.size());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        const float d = surfaces[order[i]]->getPosition().squaredDistance(point);
        for (size_t j = i + 1; j < order.size(); ++j)
            if (surfaces[order[j]]->getPosition().squaredDistance(point) < d)
                std::swap(order[i], order[j]);
    }
}

// Without a listener, each of these forwarders reports success.
bool Lumivane::outPutMessage(const std::string& t) { return listener_ ? listener_->outPutMessage(t) : true; }
bool Lumivane::outDebugInfo(const std::string& t) { return listener_ ? listener_->outDebugInfo(t) : true; }
bool Lumivane::addTris(int n) { return listener_ ? listener_->addTris(n) : true; }
bool Lumivane::process(int n) { return listener_ ? listener_->process(n) : true; }
bool Lumivane::reconstructTris(int n) { return listener_ ? listener_->reconstructTris(n) : true; }
bool Lumivane::addLightPoint(int n) { return listener_ ? listener_->addLightPoint(n) : true; }
bool Lumivane::processLightPoint(int n) { return listener_ ? listener_->processLightPoint(n) : true; }

LightMap* Lumivane::createLightMap(const std::string& path, unsigned int width, unsigned int height,
                                   const Ogre::ColourValue& colour)
{
    auto* map = new LightMap(path, width, static_cast<int>(height), colour);
    // Bake writers may create maps from worker threads, so the registry is locked. A map at an
    // existing path replaces and deletes the old one.
    std::lock_guard<std::mutex> lock(mapsMutex_);
    auto it = lightMaps_.find(path);
    if (it != lightMaps_.end()) {
        delete it->second;
        it->second = map;
    } else {
        lightMaps_[path] = map;
    }
    return map;
}

LightMap* Lumivane::getLightMap(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mapsMutex_);
    auto it = lightMaps_.find(path);
    // The lock covers only the lookup, so the returned map lives until it is replaced or
    // destroyed.
    return it == lightMaps_.end() ? nullptr : it->second;
}

void Lumivane::destroyLightMap(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mapsMutex_);
    auto it = lightMaps_.find(path);
    if (it == lightMaps_.end())
        return;
    delete it->second;
    lightMaps_.erase(it);
}

void Lumivane::queueLog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.push_back(text);
}

void Lumivane::flushLog()
{
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        // The queue is swapped out under the lock, so the engine is called without holding it.
        // With no LogManager, the swapped-out lines are lost.
        lines.swap(log_);
    }
    Ogre::LogManager* lm = Ogre::LogManager::getSingletonPtr();
    if (!lm)
        return;
    for (const std::string& l : lines)
        lm->logMessage(l, Ogre::LML_NORMAL);
}

} // namespace bake
