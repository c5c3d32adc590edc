// Whole bakes of the sample room: texts in order, the two ray kernels
// agreeing, repeatable bytes, closing a running bake and failures on the
// bake's threads.
#include "bake/Lumivane.h"
#include "bake/RandomStream.h"
#include "bake/RayScene.h"
#include "bake/SubSurface.h"
#include "bake/Surface.h"
#include "bake/Triangle.h"

#include "tests/bake/BakeTestEnvironment.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using Ogre::Vector3;

namespace {

// The models and the floor of the sample room: small enough for quick bakes.
std::vector<bake::EntParam> someRecords()
{
    std::vector<bake::EntParam> out;
    // Keeps the records whose mesh is not kept, plus the ground mesh whose name contains
    // "groundmesh", so every bake has the floor.
    for (const bake::EntParam& r : bake_test::sample().records())
        if (!r.keepMesh || r.name.find("groundmesh") != std::string::npos)
            out.push_back(r);
    return out;
}

std::map<std::string, std::string> params(int threads, int seed, int circleDiv = 3)
{
    // Starts from the sample's parameters for the thread count and seed, then overrides CircleDiv,
    // which defaults to 3 here.
    auto p = bake::BakeSample::bakeParams(16, threads, static_cast<std::uint64_t>(seed));
    p["CircleDiv"] = std::to_string(circleDiv);
    return p;
}

std::map<std::string, std::string> readMaps(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : boost::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path().string(), std::ios::binary);
        // Maps each file name to its whole contents, read in binary, so the seed test compares
        // maps byte for byte. Only the top level of the folder is read.
        out[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// maps and meshes are declared before baker, so they are initialised first, as the baker's
// constructor needs both folders; each job gets fresh folders, so maps from earlier bakes never
// mix in.
struct BakeJob {
    std::string maps = bake_test::freshFolder("maps");
    std::string meshes = bake_test::freshFolder("meshes");
    bake::Lumivane baker{Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, meshes, maps};
    // Counts calls of the function registered with regOverFunction; the tests expect 1 after a
    // finished or failed bake and 0 after closeBake.
    std::atomic<int> callbacks{0};

    explicit BakeJob(const std::vector<bake::EntParam>& records, bake::RayScene::Kernel kernel = bake_test::kernel())
    {
        // Order of setup: kernel, end callback, records, then the sample's lights.
        baker.setRayKernel(kernel);
        baker.regOverFunction([this] { ++callbacks; });
        baker.importBakeEnt(records);
        bake_test::sample().createLights(baker);
    }
    void bake(std::map<std::string, std::string> p)
    {
        baker.process(&p, true);
        // join waits for the bake's threads to end, and flushLog runs before anything reads the
        // listener or the folders.
        baker.join();
        baker.flushLog();
    }
};

} // namespace

TEST(BakeRun, TextsComeInTheirOrderAndTheCallbackLast)
{
    BakeJob run(someRecords());
    bake_test::RecordingListener listener;
    run.baker.addBakeListener(&listener);
    run.bake(params(3, 0));
    EXPECT_EQ(run.callbacks, 1);
    const auto t = listener.texts();
    // Indexes up to 7 plus a distinct last text need at least 9 texts.
    ASSERT_GE(t.size(), 9u);
    EXPECT_EQ(t[0], "enter thread");
    EXPECT_EQ(t[1], "light0 lightsource ...start to radiate 10000 lines.");
    EXPECT_EQ(t[2], "start to generate lines.");
    EXPECT_EQ(t[5], "finish to test lines.");
    EXPECT_EQ(t[6], "light0 lightsource ...finish radiating lines.");
    EXPECT_EQ(t[7], "generate lightmap....start");
    EXPECT_EQ(t.back(), "generate lightmap....end");
    size_t starts = 0, ends = 0;
    // Counts subsurface start and end texts; at no point may ends outnumber starts, so no end
    // comes before its start.
    for (const std::string& s : t) {
        starts += s == "subsurface generate lightmap....start";
        ends += s == "subsurface generate lightmap....end";
        EXPECT_LE(ends, starts);
    }
    // One start for each surface; one written map for each start and none failed, and the
    // listener's processed count equals the baker's texel count.
    EXPECT_EQ(starts, run.baker.getSurfaces().size());
    EXPECT_EQ(ends, starts);
    EXPECT_EQ(listener.processed(), static_cast<long long>(run.baker.statistics().texels));
    EXPECT_EQ(run.baker.statistics().mapsWritten, static_cast<int>(starts));
    EXPECT_EQ(run.baker.statistics().mapsFailed, 0);
}

TEST(BakeRun, EmbreeAgreesWithTheReferenceOnRandomRays)
{
    bake_test::sample();
    // Only surfaces are needed here; the two folders are never read.
    bake::Lumivane baker(Ogre::ColourValue::White, 15.0f, bake_test::freshFolder("m"), bake_test::freshFolder("l"));
    baker.importBakeEnt(bake_test::sample().records());
    const bake::RayScene embree(baker.getSurfaces(), bake::RayScene::Kernel::Embree);
    const bake::RayScene reference(baker.getSurfaces(), bake::RayScene::Kernel::Reference);
    bake::RandomStream random(3);
    int hits = 0, ties = 0;
    // If unit() spans 0 to 1, origins lie in x −10..320, y −5..185 and z −10..260; directions with
    // three zero components are skipped before normalising.
    for (int i = 0; i < 100000; ++i) {
        const Vector3 origin(random.unit() * 330 - 10, random.unit() * 190 - 5, random.unit() * 270 - 10);
        Vector3 dir(random.symmetric(), random.symmetric(), random.symmetric());
        if (dir.isZeroLength())
            continue;
        dir.normalise();
        const Ogre::Ray ray(origin, dir);
        bake::RayScene::Hit a, b;
        // Both kernels get the same ray and the same 1e8 reach, so any difference in hit or miss
        // fails at once.
        const bool ha = embree.nearest(ray, 1e8f, a);
        const bool hb = reference.nearest(ray, 1e8f, b);
        ASSERT_EQ(ha, hb) << "ray " << i;
        if (!ha)
            continue;
        ++hits;
        // The tolerance is absolute up to distance 100 and relative beyond it: at distance 500 it
        // is 5e-4.
        ASSERT_NEAR(a.distance, b.distance, 1e-4f * std::max(1.0f, a.distance / 100)) << "ray " << i;
        // Equal distances on different triangles count as ties; at most 1% of hits may be ties,
        // and more than 50000 of the 100000 rays must hit.
        if (a.submesh != b.submesh || a.triangle != b.triangle)
            ++ties; // an exact tie: a shared edge or coinciding faces
    }
    EXPECT_GT(hits, 50000);
    EXPECT_LT(ties, hits / 100);
    std::printf("[          ] %d hits, %d ties\n", hits, ties);
}

// Four separate bakes: the same seed twice, the same seed on one thread, and a second seed; each
// gets its own job and folders.
TEST(BakeRun, SameSeedSameBytesOtherSeedOtherBytes)
{
    const auto records = someRecords();
    std::map<std::string, std::string> first, again, oneThread, otherSeed;
    {
        BakeJob r(records);
        r.bake(params(4, 0));
        first = readMaps(r.maps);
    }
    {
        BakeJob r(records);
        r.bake(params(4, 0));
        again = readMaps(r.maps);
    }
    {
        BakeJob r(records);
        r.bake(params(1, 0));
        oneThread = readMaps(r.maps);
    }
    {
        BakeJob r(records);
        r.bake(params(4, 1));
        otherSeed = readMaps(r.maps);
    }
    // One map file for each record.
    ASSERT_EQ(first.size(), records.size());
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, oneThread) << "row blocks never change a texel";
    EXPECT_NE(first, otherSeed);
}

TEST(BakeRun, ClosingARunningBakeStopsItWithinASecond)
{
    BakeJob run(bake_test::sample().records());
    // The larger first argument makes a bake long enough to still be running after 300 ms.
    auto p = bake::BakeSample::bakeParams(128, 2, 0);
    run.baker.process(&p, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    run.baker.closeBake();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    // The map count is taken after closeBake returns and again 200 ms later; equal counts mean no
    // thread is still writing maps.
    const size_t maps = readMaps(run.maps).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readMaps(run.maps).size(), maps);
    // A stopped bake writes fewer maps than there are records, never calls back, and sets the
    // stopped flag; calling closeBake a second time has no effect.
    EXPECT_LT(maps, bake_test::sample().records().size());
    EXPECT_EQ(run.callbacks, 0);
    EXPECT_TRUE(run.baker.statistics().stopped);
    run.baker.closeBake(); // after the end: nothing
}

TEST(BakeRun, AFailureOnTheBakeThreadsEndsWithTheCallback)
{
    // Thrown on the bake thread, and on a texel worker.
    for (const char* text : {"generate lightmap....start", "subsurface generate lightmap....end"}) {
        // The listener throws when it receives the given text. Either way, the callback must still
        // come once, the bake must be marked stopped, and no maps may be written.
        BakeJob run(someRecords());
        bake_test::RecordingListener listener;
        listener.throwOn = text;
        run.baker.addBakeListener(&listener);
        run.bake(params(3, 0));
        EXPECT_EQ(run.callbacks, 1) << text;
        EXPECT_TRUE(run.baker.statistics().stopped) << text;
        EXPECT_TRUE(readMaps(run.maps).empty()) << text;
    }
}

TEST(BakeRun, NoSurfacesStillCallsBack)
{
    // An empty record list still runs the bake to its end: the callback comes once, the average
    // energy is exactly 0.01, and no maps are written.
    BakeJob run({});
    run.bake(params(3, 0));
    EXPECT_EQ(run.callbacks, 1);
    EXPECT_FLOAT_EQ(run.baker.getAvgEnergy(), 0.01f);
    EXPECT_TRUE(readMaps(run.maps).empty());
}

TEST(BakeRun, ObscuranceRatioOfOpenAndCoveredPoints)
{
    BakeJob run(someRecords());
    // Far above the room: nothing in reach.
    EXPECT_FLOAT_EQ(run.baker.calcAmbientObscurancesRatio({100, 1000, 100}, Vector3::UNIT_Y, 4, 3, 3, 0.3f, 0.6f), 1.0f);
    // Far above the room, every argument set gives 1, including a first count argument of 1 or 0.
    EXPECT_FLOAT_EQ(run.baker.calcAmbientObscurancesRatio({100, 1000, 100}, Vector3::UNIT_Y, 4, 1, 3, 0.3f, 0.6f), 1.0f);
    EXPECT_FLOAT_EQ(run.baker.calcAmbientObscurancesRatio({100, 1000, 100}, Vector3::UNIT_Y, 0, 3, 3, 0.3f, 0.6f), 1.0f);
    // Just under the table top, looking up: every ray stops at the top, 1 unit away or a little more.
    const bake::Surface* table = nullptr;
    // Keeps the last surface named table_bake.mesh; the test requires one.
    for (const bake::Surface* s : run.baker.getSurfaces())
        if (s->record->name == "table_bake.mesh")
            table = s;
    ASSERT_NE(table, nullptr);
    const Ogre::Vector3 c = table->box.getCenter();
    const float underTop = table->box.getMaximum().y - 2.5f - 1.0f; // the top is 2.5 thick
    // The point is 1 unit below the 2.5-thick top's underside, looking up; the ratio must fall
    // between 0.5 (within 1e-3) and 0.6.
    const float ratio = run.baker.calcAmbientObscurancesRatio({c.x, underTop, c.z}, Vector3::UNIT_Y, 4, 3, 3, 0.0f, 0.0f);
    EXPECT_GT(ratio, 0.5f - 1e-3f);
    EXPECT_LT(ratio, 0.6f);
}

namespace {

// Grey of the floor's light-map texel over a world point (x, z), or -1 when no
// floor triangle covers it.
float floorGrey(const bake::SubSurface& floor, float x, float z)
{
    // Each triangle is projected onto the x–z plane, and p's barycentric weights come from 2D
    // cross products. Zero-area triangles and points outside the triangle are skipped; the first
    // triangle that covers p decides the result.
    for (const bake::Triangle* t : floor.triangles) {
        const Ogre::Vector2 a(t->a.x, t->a.z), b(t->b.x, t->b.z), c(t->c.x, t->c.z), p(x, z);
        const float area = (b - a).crossProduct(c - a);
        if (area == 0)
            continue;
        const float wb = (p - a).crossProduct(c - a) / area, wc = (b - a).crossProduct(p - a) / area;
        const float wa = 1 - wb - wc;
        if (wa < 0 || wb < 0 || wc < 0)
            continue;
        // The texel is found from the interpolated UV: with width 64 and uv.x 0.5, col = 32. The
        // clamp sends uv.x = 1 to col 63, and texels are stored row by row.
        const Ogre::Vector2 uv = wa * t->ta + wb * t->tb + wc * t->tc;
        const unsigned col = std::min(floor.width - 1, static_cast<unsigned>(uv.x * floor.width));
        const unsigned row = std::min(static_cast<unsigned>(floor.height) - 1, static_cast<unsigned>(uv.y * floor.height));
        return floor.colours[static_cast<size_t>(floor.width) * row + col].colour.r;
    }
    return -1;
}

} // namespace

// The whole room, walls with their unlit outer faces included: the lit floor
// keeps its shading instead of saturating, and the box's footprint is dark.
TEST(BakeRun, FloorShowsFalloffAndTheBoxShadow)
{
    // The whole sample room is baked with CircleDiv 1.
    BakeJob run(bake_test::sample().records());
    run.bake(params(4, 0, 1));
    const bake::SubSurface* floor = nullptr;
    // Keeps the last submesh whose light map name contains "groundmesh".
    for (const bake::Surface* s : run.baker.getSurfaces())
        for (const bake::SubSurface* sub : s->submeshes)
            if (sub->lightMapName.find("groundmesh") != std::string::npos)
                floor = sub;
    ASSERT_NE(floor, nullptr);
    ASSERT_FALSE(floor->colours.empty());

    std::vector<float> lit;
    // Only texels with red above 0 are kept, and more than half of the floor must be lit. With
    // 1000 lit texels, the percentiles are taken at indexes 100, 500 and 900.
    for (const bake::ColorThunk& c : floor->colours)
        if (c.colour.r > 0)
            lit.push_back(c.colour.r);
    ASSERT_GT(lit.size(), floor->colours.size() / 2);
    std::sort(lit.begin(), lit.end());
    const float p10 = lit[lit.size() / 10], p50 = lit[lit.size() / 2], p90 = lit[lit.size() * 9 / 10];
    EXPECT_LT(p50, 0.95f) << "lit floor saturates";
    EXPECT_GT(p90 - p10, 0.05f) << "floor without falloff: " << p10 << " .. " << p90;

    // The box stands 1.3 m, 1.0 m off the room's centre; 0.6 m along x is open floor.
    const float m = 62.5f;
    const Ogre::Vector3 centre = floor->box.getCenter();
    const float open = floorGrey(*floor, centre.x + 0.6f * m, centre.z);
    const float underBox = floorGrey(*floor, centre.x + 1.3f * m, centre.z + 1.0f * m);
    ASSERT_GE(open, 0);
    ASSERT_GE(underBox, 0);
    EXPECT_GT(open, 0.3f);
    EXPECT_LT(underBox, open * 0.5f);
}
