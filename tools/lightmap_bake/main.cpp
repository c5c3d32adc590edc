// lightmap_bake OUTFOLDER [--rooms N] [--width W] [--threads T] [--seed S]
//               [--kernel embree|reference] [--export-obj FILE]
// Bakes light maps for a furnished sample room (or a grid of N rooms) with a
// window, headless, and writes OUTFOLDER/lightmap/*.jpg and
// OUTFOLDER/mesh/*.mesh. Prints counts, rays and timings; exits 0 only when
// every light map and mesh was written (and the OBJ file, when asked for),
// 1 on any failure, 2 on bad arguments.
#include "bake/Lumivane.h"
#include "bake/Rectangle.h"
#include "bake/SubSurface.h"
#include "bake/Surface.h"
#include "bake/sample/BakeSample.h"
#include "house3d/ogre/OgreEngine.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: lightmap_bake OUTFOLDER [--rooms N] [--width W] [--threads T] [--seed S] "
                         "[--kernel embree|reference] [--export-obj FILE]\n");
    return 2;
}

// Rejects empty text (end == text), trailing characters such as "12x", values that overflow long
// (errno), and values outside [low, high]; for example, "0" fails for --rooms, whose low bound is
// 1. On failure, out keeps its default.
bool parseCount(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Seconds elapsed since t on the monotonic clock, as a fraction, so that several timings can share
// one start point.
double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv)
{
    // The output folder must come first; a leading '-' means an option was given in its place.
    if (argc < 2 || argv[1][0] == '-')
        return usage();
    std::string out = argv[1];
    if (out.back() != '/')
        out += '/';
    long rooms = 1, width = 128, seed = 0;
    // hardware_concurrency may report 0, so at least one thread is used when --threads is absent.
    long threads = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
    bake::RayScene::Kernel kernel = bake::RayScene::Kernel::Embree;
    std::string objPath;
    // Every option takes exactly one value, so i steps over the value as well; an option in last
    // place with no value is a usage error.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* v = argv[++i];
        bool ok = true;
        // A --kernel value other than embree or reference matches neither branch and falls through
        // to the final else, so it counts as a bad option.
        if (a == "--rooms")
            ok = parseCount(v, 1, 400, rooms);
        else if (a == "--width")
            ok = parseCount(v, 1, 1024, width);
        else if (a == "--threads")
            ok = parseCount(v, 1, 256, threads);
        else if (a == "--seed")
            ok = parseCount(v, 0, 2147483647L, seed);
        else if (a == "--kernel" && std::strcmp(v, "embree") == 0)
            kernel = bake::RayScene::Kernel::Embree;
        else if (a == "--kernel" && std::strcmp(v, "reference") == 0)
            kernel = bake::RayScene::Kernel::Reference;
        else if (a == "--export-obj")
            objPath = v;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "lightmap_bake: bad option %s %s\n", a.c_str(), v);
            return usage();
        }
    }

    try {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        // The folder is created before the engine starts, because the engine's log is written
        // inside it.
        boost::filesystem::create_directories(out);
        const std::unique_ptr<HOUSE3D::OgreEngine> engine =
            HOUSE3D::OgreEngine::startHeadless(out + "lightmap_bake.log", error);
        if (!engine) {
            std::fprintf(stderr, "lightmap_bake: the engine does not start: %s\n", error.c_str());
            return 1;
        }
        // The sample is built, the baker's old models and lights are cleared, and then the
        // sample's records are imported; importSeconds covers folder creation, engine start, build
        // and import.
        bake::BakeSample sample(*engine);
        bake::Lumivane baker(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, out + "mesh/", out + "lightmap/");
        baker.setRayKernel(kernel);
        sample.build(static_cast<int>(rooms));
        baker.clearModelsAndLights();
        baker.importBakeEnt(sample.records());
        const double importSeconds = since(start);

        // Atlas fill is the chart area summed over the atlas area of each submesh that has charts.
        // For example, charts of 10x10 and 20x5 in a 32x32 atlas give 200/1024 = 0.195; submeshes
        // without charts are counted but add no area.
        size_t submeshes = 0, charts = 0;
        double chartTexels = 0, atlasTexels = 0;
        for (const bake::Surface* s : baker.getSurfaces())
            for (const bake::SubSurface* sub : s->submeshes) {
                ++submeshes;
                charts += sub->charts.size();
                if (sub->charts.empty())
                    continue;
                for (const bake::Rectangle* r : sub->charts)
                    chartTexels += static_cast<double>(r->width) * r->height;
                atlasTexels += static_cast<double>(sub->width) * static_cast<double>(sub->height);
            }

        // Lights are created after the surfaces are imported and before processing starts.
        sample.createLights(baker);
        auto params = bake::BakeSample::bakeParams(static_cast<unsigned>(width), static_cast<int>(threads),
                                                    static_cast<std::uint64_t>(seed));
        baker.process(&params, true);
        // The statistics are read only after join and flushLog, so the counts and times printed
        // below are final.
        baker.join();
        baker.flushLog();
        baker.createNewMaterial();
        const bake::Lumivane::Statistics& st = baker.statistics();
        std::printf("surfaces: %zu\n", baker.getSurfaces().size());
        std::printf("submeshes: %zu\n", submeshes);
        std::printf("charts: %zu\n", charts);
        // An empty scene has no atlas area, so the fill prints 0 rather than dividing by zero.
        std::printf("atlas fill: %.3f\n", atlasTexels > 0 ? chartTexels / atlasTexels : 0.0);
        std::printf("texels: %llu\n", st.texels);
        std::printf("light maps: %d written, %d failed\n", st.mapsWritten, st.mapsFailed);
        // The total rays are the flight rays plus the obscurance rays.
        std::printf("rays cast: %llu (flights %llu, obscurance %llu)\n", st.flights + st.obscuranceRays, st.flights,
                    st.obscuranceRays);
        std::printf("threads: %ld\n", threads);
        std::printf("seconds: import %.2f emission %.2f texels %.2f write %.2f total %.2f\n", importSeconds,
                    st.emissionSeconds, st.texelSeconds, st.writeSeconds, since(start));
        // The run fails on any failed light map, a stopped bake, any mesh not exported, or a
        // failed OBJ export; all of these are still reported before it returns.
        bool failed = st.mapsFailed != 0 || st.stopped;
        if (baker.meshesNotExported() > 0) {
            std::fprintf(stderr, "lightmap_bake: %d meshes not written, the first: %s\n", baker.meshesNotExported(),
                         baker.meshExportError().c_str());
            failed = true;
        }
        // The OBJ file is written only when --export-obj was given; its error message reuses the
        // engine's error string.
        if (!objPath.empty() && !sample.exportObj(objPath, baker, error)) {
            std::fprintf(stderr, "lightmap_bake: %s\n", error.c_str());
            failed = true;
        }
        baker.flushLog();
        return failed ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lightmap_bake: %s\n", e.what());
        return 1;
    }
}
