// Description and scene documents: the same bytes read by every document
// class; a document that reads is saved and must read again.
#include "fuzz/FuzzSupport.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"

#include "tests/platform/tessel/DocumentBuilders.h"

#include <cstdlib>
#include <memory>

using namespace Tessel;

namespace {

// Each class reads the file on its own: a file it refuses ends here, and a file it reads is saved
// and must parse again; the copy is only parsed, never compared with the input.
template <class Doc>
void readAndRewrite(const std::string& path)
{
    Doc doc(path);
    if (!doc.parse())
        return;
    ::remove("copy.xml");
    if (!doc.save("copy.xml"))
        return;
    Doc back("copy.xml");
    if (!back.parse())
        std::abort(); // a saved document must read
}

// One document of each kind, every field set, as seeds.
void writeSeeds(const std::string& folder)
{
    // Every seed is saved into the given folder; the builders from the document tests supply
    // materials, nodes, a bake entity and a house.
    SerializePicDesc pic(folder + "/pic.xml");
    pic.setPicInfo("wood", "wood.jpg");
    pic.setPicProperty("objectType", "12");
    pic.save();
    SerializeMeshDesc mesh(folder + "/mesh.xml");
    mesh.setMeshInfo("chair", "chair.mesh", givenMaterials());
    mesh.setRenderPropInfo("chair", "chair.render.xml");
    // A non-ASCII caption, so the seeds also carry multibyte text in attribute values.
    mesh.setProperty("caption", "椅子");
    mesh.save();
    Serialize2DFileDesc plan(folder + "/plan.xml");
    plan.add2DFileName("两室", "two_rooms.txt");
    plan.addProperty("objectType", "1");
    plan.save();
    SerializeSceneDesc sceneDesc(folder + "/scenedesc.xml");
    sceneDesc.addSceneInfo("room", "room.scene.xml");
    sceneDesc.addProperty("caption", "room");
    sceneDesc.addBakeEntity(givenBakeEntity(1));
    sceneDesc.save();
    SerializeScene scene(folder + "/scene.xml");
    scene.setSceneDescInfo("room", "room.desc.xml");
    // Two nodes, so the scene seed holds more than one node.
    scene.setSceneNode(givenNode(1));
    scene.setSceneNode(givenNode(2));
    scene.setHouseSceneInfo(givenHouse());
    scene.save();
    SerializeRenderDesc render(folder + "/render.xml");
    render.setProperty("shadow", "1");
    render.save();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    if (const char* seeds = std::getenv("NESTIVA_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same file goes to the probe and to all six document classes; the probe's result is not
    // checked, so only a crash counts there.
    const std::string path = fuzz::writeInput(data, size, "doc.xml");
    ParseResourceCollection probe(path);
    probe.parse();
    readAndRewrite<SerializePicDesc>(path);
    readAndRewrite<SerializeMeshDesc>(path);
    readAndRewrite<Serialize2DFileDesc>(path);
    readAndRewrite<SerializeSceneDesc>(path);
    readAndRewrite<SerializeScene>(path);
    readAndRewrite<SerializeRenderDesc>(path);
    return 0;
}
