// Network messages: a packet is its one-byte id and payload; every message
// class the program registers decodes any bytes without a crash, and a
// message that decodes encodes again.
#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/LogInMessages.h"
#include "collab/SceneMessages.h"
#include "collab/TalkMessages.h"
#include "collab/MessageFactory.h"
#include "platform/corelane/net/NetEventConnection.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>

namespace {

yake::net::NetEventConnection& connection()
{
    static yake::net::NetEventConnection c;
    static const bool registered = [] {
        collab::registerMessage<collab::c2sEvtLogInMsg>(c, collab::kLogInRequest);
        collab::registerMessage<collab::s2cEvtLogInMsg>(c, collab::kLogInReply);
        collab::registerMessage<collab::c2sEvtUserRegMsg>(c, collab::kRegisterRequest);
        collab::registerMessage<collab::s2cEvtUserRegMsg>(c, collab::kRegisterReply);
        // The scene catalogue as the scene service registers it, and the talk one.
        collab::ISceneNetService::registerMessages(c);
        collab::registerTalkMessages(c);
        return true;
    }();
    (void)registered;
    return c;
}

// Each message, encoded, as seeds.
void writeSeeds(const std::string& folder)
{
    collab::UserRegInfo info;
    info.userName = "张三";
    info.password = "scrambled";
    info.email = "zhang@example.org";
    info.location1 = "中国";
    const collab::c2sEvtLogInMsg logIn("张三", "scrambled", 1, 1);
    const collab::s2cEvtLogInMsg logInReply(1);
    const collab::c2sEvtUserRegMsg reg(info);
    const collab::s2cEvtUserRegMsg regReply(-2);
    collab::s2cEvtSceneDataMsg scene;
    scene.sceneName = "room";
    scene.models.resize(1);
    scene.models[0].nodeName = "m1";
    scene.added.resize(1);
    scene.added[0].nodeName = "sofa";
    scene.surfaces.resize(1);
    scene.surfaces[0].nodeName = "wall";
    scene.surfaces[0].texture.textureName = "brick.jpg";
    scene.syncCounts();
    collab::c2sEvtAddModelMsg add;
    add.resourceName = "sofa";
    collab::EvtModelTextureChangeMsg texture;
    texture.texture.textureName = "brick.jpg";
    const collab::c2sEvtNetClientAddMsg join("room::pw", "ann");
    const collab::c2sEvtModelLockAndUnlockMsg lock(1, 2, true);
    collab::s2cEvtClientListMsg list;
    list.clients = {{2, "ann"}};
    const collab::c2sEvtTalkMsg talk(1, -1, "hi");
    const collab::s2cEvtTalkMsg line(1, 2, true, "hi");
    const yake::net::NetEvent* all[] = {&logIn, &logInReply, &reg, &regReply, &scene, &add,
                                        &texture, &join, &lock, &list, &talk, &line};
    for (const yake::net::NetEvent* e : all) {
        yake::net::IPacketConnection::Bytes bytes;
        if (!yake::net::NetEventConnection::encode(*e, bytes))
            std::abort();
        const std::string path = folder + "/" + std::to_string(e->id());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("NESTIVA_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const yake::net::IPacketConnection::Bytes packet(data, data + size);
    auto event = connection().decode(packet);
    if (!event)
        return 0;
    yake::net::IPacketConnection::Bytes again;
    if (!yake::net::NetEventConnection::encode(*event, again))
        std::abort(); // what was read must write
    return 0;
}
