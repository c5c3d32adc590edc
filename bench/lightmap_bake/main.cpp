// Light-map bake speed on the furnished sample house of 1 and of 20 rooms,
// Width 128. Per house: the bake's steps; the rays of the texel pass per core
// beside bare loops of the same ray scene (Embree and the reference kernel);
// the bake on 1, 2, 4 and 8 threads; and the peer, a Cycles bake of the same
// scene, texels and light, timed in the same run. Last the peak memory.
// Each house runs in a process of its own (the engine is one per process).
#include "bake/Lumivane.h"
#include "bake/RandomStream.h"
#include "bake/RayScene.h"
#include "bake/sample/BakeSample.h"
#include "house3d/ogre/OgreEngine.h"

#include <OgreAxisAlignedBox.h>

#include <boost/filesystem.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr unsigned kWidth = 128;
// The peer's bake may take this many seconds at most.
constexpr int kPeerLimit = 1200;

double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Processor seconds of this process, every thread.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double loadNow()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Wall and processor seconds: the machine is shared, so the processor seconds
// tell how much work a step was when the wall clock includes waiting for cores.
struct BakeTimes {
    double import = 0, total = 0;
    double importCpu = 0, totalCpu = 0;
};

// One whole bake of the sample's records: import, lights, process.
BakeTimes bakeOnce(bake::BakeSample& sample, bake::Lumivane& baker, int threads)
{
    BakeTimes t;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuNow();
    baker.clearModelsAndLights();
    baker.importBakeEnt(sample.records());
    t.import = since(start);
    t.importCpu = cpuNow() - cpu;
    sample.createLights(baker);
    auto params = bake::BakeSample::bakeParams(kWidth, threads, 0);
    baker.process(&params, true);
    baker.join();
    baker.flushLog();
    t.total = since(start);
    t.totalCpu = cpuNow() - cpu;
    return t;
}

double threadCpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Rays per second of one thread over the scene, from random points inside the
// house, by the wall clock and by the thread's processor seconds (`cpuRate`).
double bareRate(const bake::RayScene& scene, const Ogre::AxisAlignedBox& box, int rays, double& cpuRate)
{
    const double cpu = threadCpuNow();
    bake::RandomStream random(11);
    const Ogre::Vector3 lo = box.getMinimum(), size = box.getSize();
    const auto start = std::chrono::steady_clock::now();
    volatile float sink = 0;
    for (int i = 0; i < rays; ++i) {
        const Ogre::Vector3 o(lo.x + random.unit() * size.x, lo.y + random.unit() * size.y,
                              lo.z + random.unit() * size.z);
        Ogre::Vector3 d(random.symmetric(), random.symmetric(), random.symmetric());
        if (d.isZeroLength())
            d = Ogre::Vector3::UNIT_Y;
        d.normalise();
        sink = sink + scene.nearestBeyondZero(Ogre::Ray(o, d), 1e9f);
    }
    const double wall = since(start);
    cpuRate = rays / std::max(1e-9, threadCpuNow() - cpu);
    return rays / wall;
}

// The peer's bake seconds, or a negative value with the reason.
double runCycles(const std::string& obj, int threads, std::string& reason)
{
    if (std::system("command -v blender > /dev/null 2>&1") != 0) {
        reason = "blender not installed";
        return -1;
    }
    const std::string out = obj + ".cycles.log";
    const std::string cmd = "timeout " + std::to_string(kPeerLimit) + " blender -b --factory-startup --python \"" NESTIVA_BENCH_DIR
                            "/cycles_bake.py\" -- \"" + obj + "\" 16 " + std::to_string(threads) + " > \"" + out +
                            "\" 2>&1";
    const int rc = std::system(cmd.c_str());
    FILE* f = std::fopen(out.c_str(), "r");
    double seconds = -1;
    if (f) {
        char line[4096];
        while (std::fgets(line, sizeof line, f))
            std::sscanf(line, "cycles seconds: %lf", &seconds);
        std::fclose(f);
    }
    if (seconds < 0 && WIFEXITED(rc) && WEXITSTATUS(rc) == 124)
        reason = "timed out";
    else if (seconds < 0)
        reason = rc != 0 ? "blender failed (see " + out + ")" : "no timing in " + out;
    return seconds;
}

void runHouse(int rooms, int cores, const std::string& folder, int rssPipe)
{
    std::string error;
    const std::unique_ptr<HOUSE3D::OgreEngine> engine = HOUSE3D::OgreEngine::startHeadless(folder + "bench.log", error);
    if (!engine) {
        std::printf("rooms %d: the engine does not start: %s\n", rooms, error.c_str());
        return;
    }
    bake::BakeSample sample(*engine);
    bake::Lumivane baker(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, folder + "mesh/", folder + "lightmap/");
    const auto buildStart = std::chrono::steady_clock::now();
    const double buildCpuStart = cpuNow();
    sample.build(rooms);
    const double buildSeconds = since(buildStart);
    const double buildCpu = cpuNow() - buildCpuStart;

    const BakeTimes main = bakeOnce(sample, baker, cores);
    const bake::Lumivane::Statistics st = baker.statistics();
    std::printf("rooms %d: import %.2f emission %.2f texels %.2f write %.2f total %.2f\n", rooms,
                buildSeconds + main.import, st.emissionSeconds, st.texelSeconds, st.writeSeconds,
                buildSeconds + main.total);
    std::printf("rooms %d cpu: import %.2f emission %.2f texels %.2f write %.2f total %.2f (load %.2f)\n", rooms,
                buildCpu + main.importCpu, st.emissionCpuSeconds, st.texelCpuSeconds, st.writeCpuSeconds,
                buildCpu + main.totalCpu, loadNow());
    std::fflush(stdout);

    Ogre::AxisAlignedBox box;
    for (const auto& l : sample.lights())
        box.merge(l.position);
    box.setExtents(box.getMinimum() - Ogre::Vector3(300, 150, 240), box.getMaximum() + Ogre::Vector3(300, 10, 240));
    // Per core: the texel pass on one thread, rays over its seconds.
    double one = 0, oneCpu = 0;
    double ourRate = 0, ourCpuRate = 0;
    std::string threadLines;
    for (int t : {1, 2, 4, 8}) {
        const BakeTimes run = bakeOnce(sample, baker, t);
        if (t == 1) {
            one = run.total;
            oneCpu = run.totalCpu;
            ourRate = baker.statistics().obscuranceRays / std::max(1e-9, baker.statistics().texelSeconds);
            ourCpuRate = baker.statistics().obscuranceRays / std::max(1e-9, baker.statistics().texelCpuSeconds);
        }
        char line[256];
        std::snprintf(line, sizeof line, "threads %d: %.2f s, speed-up %.2f\n", t, run.total, one / run.total);
        threadLines += line;
        // Speed-up of the work alone: one thread's processor seconds over this wall time.
        std::snprintf(line, sizeof line, "threads %d cpu: %.2f s, 1-thread cpu / wall %.2f (load %.2f)\n", t,
                      run.totalCpu, oneCpu / run.total, loadNow());
        threadLines += line;
    }
    double embreeCpuRate = 0, referenceCpuRate = 0;
    const double embreeRate = bareRate(baker.rayScene(), box, 1000000, embreeCpuRate);
    const bake::RayScene reference(baker.getSurfaces(), bake::RayScene::Kernel::Reference);
    const double referenceRate = bareRate(reference, box, rooms > 1 ? 5000 : 50000, referenceCpuRate);
    std::printf("rays %llu, per core: baker %.2f M/s, embree %.2f M/s, reference %.3f M/s, baker/embree %.2f\n",
                st.flights + st.obscuranceRays, ourRate / 1e6, embreeRate / 1e6, referenceRate / 1e6,
                ourRate / embreeRate);
    std::printf("rays per processor second: baker %.2f M/s, embree %.2f M/s, reference %.3f M/s, baker/embree %.2f\n",
                ourCpuRate / 1e6, embreeCpuRate / 1e6, referenceCpuRate / 1e6, ourCpuRate / embreeCpuRate);
    std::printf("%s", threadLines.c_str());
    std::fflush(stdout);

    // The peer bakes the scene of the main bake.
    bakeOnce(sample, baker, cores);
    const std::string obj = folder + "scene.obj";
    if (!sample.exportObj(obj, baker, error)) {
        std::printf("peer rooms %d: unavailable (%s)\n", rooms, error.c_str());
    } else {
        std::string reason;
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const double cycles = runCycles(obj, cores, reason);
        getrusage(RUSAGE_CHILDREN, &after);
        const auto secs = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec * 1e-6; };
        const double peerCpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
        if (cycles > 0) {
            std::printf("peer rooms %d: cycles %.2f s, ours/cycles %.3f\n", rooms, cycles, main.total / cycles);
            std::printf("peer rooms %d cpu: ours %.2f s, blender process %.2f s (load %.2f)\n", rooms,
                        main.totalCpu, peerCpu, loadNow());
        }
        else if (reason == "timed out")
            std::printf("peer rooms %d: cycles > %d s (timed out), ours/cycles < %.3f\n", rooms, kPeerLimit,
                        main.total / kPeerLimit);
        else
            std::printf("peer rooms %d: cycles unavailable (%s)\n", rooms, reason.c_str());
    }
    std::fflush(stdout);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long kb = usage.ru_maxrss;
    if (write(rssPipe, &kb, sizeof kb) != static_cast<ssize_t>(sizeof kb))
        std::fprintf(stderr, "bench: cannot report memory\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::string root = (boost::filesystem::temp_directory_path() / "nestiva_bench_lightmap_bake").string() + "/";
    long peak = 0;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("cores %d, load average %.2f at start\n", cores, load[0]);
    std::vector<int> houses = {1, 20};
    if (argc > 1)
        houses = {std::atoi(argv[1])};
    for (int rooms : houses) {
        const std::string folder = root + "rooms" + std::to_string(rooms) + "/";
        boost::filesystem::remove_all(folder);
        boost::filesystem::create_directories(folder);
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            runHouse(rooms, cores, folder, fds[1]);
            std::fflush(stdout);
            _exit(0);
        }
        close(fds[1]);
        long kb = 0;
        if (read(fds[0], &kb, sizeof kb) == static_cast<ssize_t>(sizeof kb))
            peak = std::max(peak, kb);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("rooms %d: the run failed\n", rooms);
    }
    if (getloadavg(load, 1) == 1)
        std::printf("load average %.2f at end\n", load[0]);
    std::printf("peak RSS: %.1f MB\n", peak / 1024.0);
    return 0;
}
