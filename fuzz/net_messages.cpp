// Network messages: a packet is its one-byte id and payload; every message
// class the program registers decodes any bytes without a crash, and a
// message that decodes encodes again.
#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/LogInMessages.h"
#include "collab/SceneMessages.h"
#include "collab/TalkMessages.h"
#include "collab/MessageFactory.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferCatalogue.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/NetEventConnection.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>

namespace {

yake::net::NetEventConnection& connection()
{
    // Function-local statics set up the connection and its registrations once, on the first call.
    static yake::net::NetEventConnection c;
    static const bool registered = [] {
        collab::registerMessage<collab::c2sEvtLogInMsg>(c, collab::kLogInRequest);
        collab::registerMessage<collab::s2cEvtLogInMsg>(c, collab::kLogInReply);
        collab::registerMessage<collab::c2sEvtUserRegMsg>(c, collab::kRegisterRequest);
        collab::registerMessage<collab::s2cEvtUserRegMsg>(c, collab::kRegisterReply);
        // Each registration binds a message class to its one-byte id, which decode later reads as
        // the packet's first byte.
        collab::registerTransferCatalogue(c);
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
    // Fields are filled with non-empty text, Chinese text, lists and numbers so that each seed
    // carries a payload beyond the id.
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
    // Called after the vectors are filled and before the message is encoded.
    scene.syncCounts();
    collab::c2sEvtAddModelMsg add;
    add.resourceName = "sofa";
    collab::EvtModelTextureChangeMsg texture;
    texture.texture.textureName = "brick.jpg";
    const collab::c2sEvtNetClientAddMsg join("room::pw", "ann");
    const collab::c2sEvtModelLockAndUnlockMsg lock(1, 2, true);
    collab::s2cEvtClientListMsg clients;
    clients.clients = {{2, "ann"}};
    const collab::c2sEvtTalkMsg talk(1, -1, "hi");
    const collab::s2cEvtTalkMsg line(1, 2, true, "hi");
    collab::c2sSendFileRequestMsg request;
    request.type = 2;
    request.names = {"room.scene", "chair.mesh"};
    request.folderIds = {5, -1};
    collab::s2cUploadFileResourceMsg offer;
    offer.kind = 1;
    offer.requestName = "room.scene";
    offer.displayText = "样板间";
    offer.names = {"room.nvsx", "chair.mesh"};
    offer.folderIds = {14, -1};
    collab::s2cDownloadResourceDes list;
    list.count = 1;
    list.names = {"resourceList.txt"};
    collab::ModelProperty model;
    model.resourceName = "chair.mesh";
    model.caption = "椅子";
    model.price = 12.5f;
    collab::HouseProperty house;
    house.resourceName = "flat.2dhouse";
    const collab::c2sEvtModelPropertyMsg modelMsg(model);
    const collab::c2sEvtWallpaperPropertyMsg pictureMsg;
    const collab::c2sEvtHousePropertyMsg houseMsg(house, 1);
    const collab::c2sEvtScenePropertyMsg sceneMsg;
    const collab::s2cResourceExistMsg exists("chair.mesh", 1);
    // Every message class built above goes into one list so each is encoded the same way.
    const yake::net::NetEvent* all[] = {&logIn,   &logInReply, &reg,        &regReply,   &request,  &offer,
                                        &list,    &modelMsg,   &pictureMsg, &houseMsg,   &sceneMsg, &exists,
                                        &scene,   &add,        &texture,    &join,       &lock,     &clients,
                                        &talk,    &line};
    for (const yake::net::NetEvent* e : all) {
        yake::net::IPacketConnection::Bytes bytes;
        // A built message that cannot encode stops the run at once.
        if (!yake::net::NetEventConnection::encode(*e, bytes))
            std::abort();
        // Each seed file is named by the decimal message id inside the given folder; two messages
        // with the same id would share one file.
        const std::string path = folder + "/" + std::to_string(e->id());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Seeds are written only when the variable names a folder; otherwise initialization does
    // nothing.
    if (const char* seeds = std::getenv("NESTIVA_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const yake::net::IPacketConnection::Bytes packet(data, data + size);
    // decode reads the first byte as the id and hands the rest to that id's registered class; an
    // unknown id or a refused payload gives null, which ends the case.
    auto event = connection().decode(packet);
    if (!event)
        return 0;
    yake::net::IPacketConnection::Bytes again;
    // Any message that decoded must encode again; a failure aborts, so the fuzzer reports that
    // input.
    if (!yake::net::NetEventConnection::encode(*event, again))
        std::abort(); // what was read must write
    return 0;
}
