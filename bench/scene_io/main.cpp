// Scene port throughput: a scene of 10,000 nodes with two entities each (one
// plain, one baked with two light-mapped sub-entities) is saved and opened
// through in-memory callbacks. Prints nodes per second for both, best of
// three runs.
#include "sceneio/Stagewell.h"

#include "tests/support/TempFolder.h"
#include "tests/sceneio/FakeSceneCallbacks.h"

#include "platform/tessel/SerializeMeshDesc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The parse check below requires exactly this many created nodes, and the printed rates divide it
// by the best times.
const int kNodes = 10000;
const int kRuns = 3;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Node i sits at (0.37·i, 1.25, -0.11·i), so node 10 is at (3.7, 1.25, -1.1); every node shares
// one orientation and a uniform 1.5 scale and gets one unbaked and one baked entity.
void fillScene(fake::World& world)
{
    const std::vector<fake::SubEntity> subs = {{"Lm-chair-0-wood", {"chair_0.jpg", 1}},
                                               {"Lm-chair-1-metal", {"chair_1.jpg", 1}}};
    for (int i = 0; i < kNodes; ++i) {
        const float f = static_cast<float>(i);
        fake::SceneNode* n = world.givenNode("model" + std::to_string(i), {f * 0.37f, 1.25f, -f * 0.11f},
                                             {0.9238795f, 0, 0.3826834f, 0}, {1.5f, 1.5f, 1.5f});
        world.givenEntity(n, "plain" + std::to_string(i), "table.mesh", false);
        world.givenEntity(n, "baked" + std::to_string(i), "chair_bake.mesh", true, subs);
    }
    // The baked mesh's layout lists the same two sub-entity names the baked entities carry.
    world.meshLayout["chair_bake.mesh"] = {{"Lm-chair-0-wood", {}}, {"Lm-chair-1-metal", {}}};
}

} // namespace

int main()
{
    TempFolder tmp;
    fake::World world;
    fake::NameService names(world);
    fillScene(world);

    // The mesh description is written to the temporary folder and registered for chair.mesh before
    // any run; a failed write ends the bench with status 1.
    Tessel::SerializeMeshDesc meshDesc(tmp.file("chair_desc.xml"));
    meshDesc.setMeshInfo("chair", "chair.mesh",
                         {{"wood", "chair.material", {{"wood.jpg", "wood.jpg"}}},
                          {"metal", "chair.material", {{"metal.jpg", "metal.jpg"}}}});
    if (!meshDesc.save()) {
        std::fprintf(stderr, "cannot write the mesh description\n");
        return 1;
    }
    world.meshDescs["chair.mesh"] = tmp.file("chair_desc.xml");

    // Both best times start far above any real run, so the first run always replaces them.
    double bestSave = 1e30, bestParse = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        // Each run builds a fresh port, so no state carries from one run to the next; the name
        // service lives in main and outlasts every port.
        Daz::Stagewell port;
        port.addParseSceneUtil(new fake::ParseUtil(world));
        port.addSaveSceneUtil(new fake::SaveUtil(world));
        port.addNameServiceUtil(&names);

        std::string scene = tmp.file("scene.xml"), desc = tmp.file("scene_desc.xml");
        auto t0 = std::chrono::steady_clock::now();
        if (!port.saveScene(true, {{"caption", "bench"}}, scene, desc)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        auto t1 = std::chrono::steady_clock::now();
        // Clearing the records first makes the count check see only nodes created by this parse.
        world.created.clear();
        world.createdEntities.clear();
        world.calls.clear();
        if (!port.parseScene(scene) || world.created.size() != static_cast<std::size_t>(kNodes)) {
            std::fprintf(stderr, "parse failed\n");
            return 1;
        }
        auto t2 = std::chrono::steady_clock::now();
        // Only each phase's fastest run is kept and reported.
        bestSave = std::min(bestSave, seconds(t1 - t0));
        bestParse = std::min(bestParse, seconds(t2 - t1));
    }

    std::printf("scene_io: %d nodes, %d entities each, best of %d runs\n", kNodes, 2, kRuns);
    std::printf("save:  %.3f s  %.0f nodes/s\n", bestSave, kNodes / bestSave);
    std::printf("parse: %.3f s  %.0f nodes/s\n", bestParse, kNodes / bestParse);
    return 0;
}
