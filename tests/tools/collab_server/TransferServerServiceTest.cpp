// The server's side of file transfer and property records, driven directly:
// what it answers, what it stores, what it refuses from a hostile client.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>

#include "collab/PropertyMessages.h"
#include "collab/TransferMessages.h"
#include "platform/compress/CompressedForm.h"
#include "platform/corelane/net/BitWriter.h"
#include "resource_library/PackageHeader.h"
#include "resource_library/PackageIndex.h"
#include "resource_library/ResourcePackage.h"
#include "tests/support/TempFolder.h"
#include "tools/collab_server/FieldBounds.h"
#include "tools/collab_server/ResourceStore.h"
#include "tools/collab_server/TransferServerService.h"

using collab_server::TransferServerService;

namespace {

// A package holding only the group of `resource` (no bodies).
void writeTinyPackage(const std::string& path, const std::string& resource)
{
    // Three index entries and no bodies; the first entry carries `resource`, which is the name the
    // service compares with the announced resource (a package whose first entry names something
    // else is refused in the s1.nvsx case) and the one read back as index[0].
    std::vector<PackageIndex::Entry> entries{{{resource, -1}, 0}, {{resource, 4}, 0}, {{"d.xml", 11}, 0}};
    std::string index = PackageIndex::encode(entries);
    std::vector<unsigned char> packed;
    // An ASSERT in a void helper returns only from the helper, so a failed compression leaves no
    // file and the calling test carries on to its own checks.
    ASSERT_TRUE(compression::compressBuffer(index.data(), index.size(), packed));
    // A default header encoded into kSize bytes goes first, then the compressed index: the whole
    // file is header plus packed index.
    PackageHeader h;
    unsigned char head[PackageHeader::kSize];
    h.encode(head);
    // The stream truncates, so calling this on a staging path replaces any "half" content a test
    // wrote there earlier.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

// Each test gets a fresh temp folder, account store and service; the hooks record what the service
// would send or transmit instead of touching a network.
class TransferServerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store's database lives in the same temp folder as the packages, so both vanish with
        // it.
        ASSERT_TRUE(store.open(folder.path() + "/accounts.sqlite"));
        TransferServerService::Options o;
        // The trailing slash matters: staging paths are expected as folder.path() +
        // "/.staging/<peer>/".
        o.packageFolder = folder.path() + "/";
        // With 1000 bytes as the per-file limit, an announced size of 1001 is refused.
        o.maxPackageBytes = 1000;
        // Two incoming files per client at once; the third is refused in several tests.
        o.maxFilesAtOnce = 2;
        o.minFreeBytes = 0; // what the disk has free is not these tests' business
        // h is a reference to the member `hooks`, so what is set here stays there; restartWith
        // reuses it, and tests may add freeBytes or peerIp before restarting.
        TransferServerService::Hooks& h = hooks;
        // A peer missing from `users` maps to an empty user, which the service treats as not
        // logged in (peer 9 below); users added later take effect without a restart because the
        // lambda reads the map each call.
        h.userOf = [this](yake::net::PeerId p) { return users.count(p) ? users[p] : std::string(); };
        h.send = [this](yake::net::PeerId p, const yake::net::NetEvent& e) {
            std::vector<std::uint8_t> bytes;
            // Each event is packed and flushed into bytes so that anything sent goes through its
            // own serialisation, not only its fields.
            yake::net::BitWriter w(bytes);
            e.pack(w);
            w.flush();
            sent.push_back({p, e.id(), bytes});
            // Only the latest event per id is kept; ids that clone does not know store nullptr,
            // and last<T> then yields a default T.
            lastEvent[e.id()] = clone(e);
        };
        // Records "peer name folder", e.g. "2 s1.nvsx 14", and reports success, so the service
        // never sees a failed transmission.
        h.sendFile = [this](yake::net::PeerId p, const std::string& n, int f) {
            files.push_back(std::to_string(p) + " " + n + " " + std::to_string(f));
            return true;
        };
        // Kept so tests can copy the options, change one bound and restart.
        options = o;
        service = std::make_unique<TransferServerService>(store, o, h);
        // Peers 1 and 2 are logged in; every other peer is anonymous until a test adds it.
        users[1] = "alice";
        users[2] = "bob";
    }

    // Keeps a copy of what was sent, by type.
    std::shared_ptr<yake::net::NetEvent> clone(const yake::net::NetEvent& e)
    {
        // The id selects the concrete message type to copy, so the copy outlives the temporary
        // passed to send.
        switch (e.id()) {
        case 71:
            return std::make_shared<collab::s2cSendFileResponseMsg>(static_cast<const collab::s2cSendFileResponseMsg&>(e));
        case 75:
            return std::make_shared<collab::s2cUploadFileResourceMsg>(
                static_cast<const collab::s2cUploadFileResourceMsg&>(e));
        case 78:
            return std::make_shared<collab::s2cDownloadResourceDes>(static_cast<const collab::s2cDownloadResourceDes&>(e));
        case 96:
            return std::make_shared<collab::c2sEvtModelPropertyMsg>(static_cast<const collab::c2sEvtModelPropertyMsg&>(e));
        case 98:
            return std::make_shared<collab::s2cResourceExistMsg>(static_cast<const collab::s2cResourceExistMsg&>(e));
        default:
            return nullptr;
        }
    }
    // Returns the kept copy for `id`, or a function-local static default T shared by all tests;
    // the reference is to the copy in lastEvent, which the next event with that id replaces, so
    // read it before sending again.
    template <class T>
    const T& last(int id)
    {
        static T empty;
        return lastEvent[id] ? static_cast<const T&>(*lastEvent[id]) : empty;
    }
    // Delivers a send-file request as if from `peer`; names and folderIds are parallel lists and
    // `type` is passed through unchanged.
    void offer70(yake::net::PeerId peer, int type, std::vector<std::string> names, std::vector<std::int32_t> ids)
    {
        collab::c2sSendFileRequestMsg m;
        m.type = type;
        m.names = std::move(names);
        m.folderIds = std::move(ids);
        service->onEvent(m, peer);
    }
    void record(yake::net::PeerId peer, const std::string& name, const std::string& caption,
                const std::string& details = std::string())
    {
        collab::ModelProperty p;
        p.resourceName = name;
        p.caption = caption;
        p.details = details;
        service->onEvent(collab::c2sEvtModelPropertyMsg(p), peer);
    }
    // Asks the store directly, bypassing the service, so it shows what was written regardless of
    // what the service answers.
    bool stored(const std::string& name)
    {
        int kind;
        std::string owner, fields;
        return store.record(name, kind, owner, fields);
    }
    // The store and the package folder survive, so records and stored packages outlast the
    // restart; offers and files arriving, held by the old service object, do not.
    void restartWith(const TransferServerService::Options& o)
    {
        options = o;
        service = std::make_unique<TransferServerService>(store, o, hooks);
    }
    // Uploads a model package through the service as client `peer`.
    void upload(yake::net::PeerId peer, const std::string& name, int type = 3)
    {
        offer70(peer, type, {name}, {4});
        // "m1.mesh" gives "m1.nvsx", "p1.jpg" gives "p1.nvsx"; a name without a dot gets ".nvsx"
        // appended, since substr(0, npos) keeps it whole.
        std::string package = name.substr(0, name.rfind('.')) + ".nvsx";
        ASSERT_TRUE(service->acceptFile(peer, package, 14, 100));
        writeTinyPackage(service->receiveFolder(peer, 14) + package, name);
        service->onReceived(peer, package, 1.0f);
    }
    // Asks as peer 1; if the service sends no reply, this returns the field of the previous reply
    // of that id, or 0.
    int exists(const std::string& name)
    {
        service->onEvent(collab::c2sResourceExistMsg(name), 1);
        return last<collab::s2cResourceExistMsg>(98).exists;
    }

    struct Sent {
        yake::net::PeerId peer;
        int id;
        std::vector<std::uint8_t> bytes;
    };
    // Members are destroyed in reverse order: the service first, then the store, then the temp
    // folder, so the database closes before its folder is removed.
    TempFolder folder;
    collab_server::ResourceStore store;
    TransferServerService::Options options;
    TransferServerService::Hooks hooks;
    std::unique_ptr<TransferServerService> service;
    std::map<yake::net::PeerId, std::string> users;
    std::vector<Sent> sent;
    std::map<int, std::shared_ptr<yake::net::NetEvent>> lastEvent;
    std::vector<std::string> files;
};

} // namespace

TEST_F(TransferServerServiceTest, NothingBeforeLoginAndNo72)
{
    // Peer 9 has no account, so its offer, record and query must all go unanswered; the command
    // from logged-in peer 1 is expected to produce no message either.
    offer70(9, 3, {"m1.mesh"}, {4});
    record(9, "m1.mesh", "x");
    service->onEvent(collab::c2sEvtPropertyQueryMsg("m1.mesh"), 9);
    collab::c2sSendFileCommandMsg m72;
    service->onEvent(m72, 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(service->acceptFile(9, "m1.nvsx", 14, 10));
}

TEST_F(TransferServerServiceTest, WantsWhatItLacksAtMostTheFirstUnlessAScene)
{
    // A type 3 offer wants only its first name, even though p1.jpg is also missing.
    offer70(1, 3, {"m1.mesh", "p1.jpg"}, {4, -1});
    EXPECT_EQ(last<collab::s2cSendFileResponseMsg>(71).wanted, (std::vector<std::string>{"m1.mesh"}));
    // A type 2 offer wants every missing name, and its first name becomes requestName.
    offer70(1, 2, {"s1.scene", "m2.mesh"}, {5, -1});
    EXPECT_EQ(last<collab::s2cSendFileResponseMsg>(71).requestName, "s1.scene");
    EXPECT_EQ(last<collab::s2cSendFileResponseMsg>(71).wanted, (std::vector<std::string>{"s1.scene", "m2.mesh"}));
    // Stored already: wanted no more.
    upload(2, "m3.mesh");
    offer70(1, 3, {"m3.mesh"}, {4});
    EXPECT_TRUE(last<collab::s2cSendFileResponseMsg>(71).wanted.empty());
    // A hostile name gets no answer at all.
    std::size_t before = sent.size();
    // A name that leaves the package folder, and two names with one folder id, both leave `sent`
    // untouched.
    offer70(1, 3, {"../m.mesh"}, {4});
    offer70(1, 3, {"a", "b"}, {4});
    EXPECT_EQ(sent.size(), before); // nor one whose folder ids do not match its names
}

TEST_F(TransferServerServiceTest, IncomingFilesAreRefusedUnlessExpected)
{
    offer70(1, 3, {"m1.mesh"}, {4});
    offer70(1, 2, {"s1.scene", "m2.mesh"}, {5, -1});
    struct Case {
        yake::net::PeerId peer;
        const char* name;
        int folder;
        std::uint64_t size;
        bool ok;
    } cases[] = {
        {2, "m1.nvsx", 14, 10, false},   // another client's
        {1, "m1.nvsx", 4, 10, false},    // another folder
        {1, "m1.nvsx", 14, 1001, false}, // over the limit
        {1, "x.nvsx", 14, 10, false},    // never offered
        {1, "m1.nvsx", 14, 10, true},    {1, "s1.nvsx", 14, 10, true},
        {1, "m2.nvsx", 14, 10, false},   // a third at once
    };
    // Order matters: the two accepted files fill the two-at-once limit before m2 is tried.
    for (const auto& c : cases)
        EXPECT_EQ(service->acceptFile(c.peer, c.name, c.folder, c.size), c.ok) << c.name << " from " << c.peer;
    // A file that is no package of what was announced is deleted, not stored.
    const std::string staging = service->receiveFolder(1, 14);
    // Staging is per peer under .staging/, and only for folder 14 and a peer that has an accepted
    // file.
    EXPECT_EQ(staging, folder.path() + "/.staging/1/");
    EXPECT_EQ(service->receiveFolder(2, 14), "") << "a client that expects nothing receives nothing";
    EXPECT_EQ(service->receiveFolder(1, 4), "");
    std::ofstream(staging + "m1.nvsx") << "not a package";
    // Content that is no package is deleted from staging and never reaches the package folder or
    // the store.
    service->onReceived(1, "m1.nvsx", 1.0f);
    EXPECT_FALSE(std::ifstream(staging + "m1.nvsx").good());
    EXPECT_FALSE(std::ifstream(folder.path() + "/m1.nvsx").good());
    EXPECT_EQ(exists("m1.mesh"), 0);
    // A real package whose index names other.scene does not count as s1.scene.
    writeTinyPackage(staging + "s1.nvsx", "other.scene");
    service->onReceived(1, "s1.nvsx", 1.0f);
    EXPECT_EQ(exists("s1.scene"), 0);
}

TEST_F(TransferServerServiceTest, AFileThatDidNotArriveNoLongerCountsAndMayBeOfferedAgain)
{
    offer70(1, 3, {"m1.mesh"}, {4});
    offer70(1, 2, {"s1.scene", "m2.mesh"}, {5, -1});
    ASSERT_TRUE(service->acceptFile(1, "m1.nvsx", 14, 10));
    ASSERT_TRUE(service->acceptFile(1, "s1.nvsx", 14, 10));
    ASSERT_FALSE(service->acceptFile(1, "m2.nvsx", 14, 10)) << "two at once is this test's limit";
    // Dropping frees one of the two slots, so m2 fits afterwards.
    service->onFileDropped(1, "m1.nvsx");
    EXPECT_TRUE(service->acceptFile(1, "m2.nvsx", 14, 10));
    // Another client may now offer the dropped package; it is asked for.
    offer70(2, 3, {"m1.mesh"}, {4});
    EXPECT_EQ(last<collab::s2cSendFileResponseMsg>(71).wanted, (std::vector<std::string>{"m1.mesh"}));
    // A name the client is not receiving changes nothing.
    service->onFileDropped(1, "x.nvsx");
    EXPECT_FALSE(service->acceptFile(1, "m3.nvsx", 14, 10));
}

TEST_F(TransferServerServiceTest, StoredPackagesAreNeverReplaced)
{
    upload(1, "m1.mesh");
    EXPECT_EQ(exists("m1.mesh"), 1);
    offer70(2, 3, {"m1.mesh"}, {4});
    // Once m1 is stored, accepting it again is refused even though bob's offer was accepted.
    EXPECT_FALSE(service->acceptFile(2, "m1.nvsx", 14, 10));
}

TEST_F(TransferServerServiceTest, TwoClientsUploadingAtOnceEachStageApart)
{
    offer70(1, 3, {"m1.mesh"}, {4});
    offer70(2, 3, {"m2.mesh"}, {4});
    ASSERT_TRUE(service->acceptFile(1, "m1.nvsx", 14, 100));
    ASSERT_TRUE(service->acceptFile(2, "m2.nvsx", 14, 100));
    const std::string a = service->receiveFolder(1, 14), b = service->receiveFolder(2, 14);
    ASSERT_NE(a, b);
    // Both half received at once: nothing in the store yet.
    std::ofstream(a + "m1.nvsx") << "half";
    std::ofstream(b + "m2.nvsx") << "half";
    EXPECT_FALSE(std::ifstream(folder.path() + "/m1.nvsx").good());
    EXPECT_EQ(exists("m1.mesh") + exists("m2.mesh"), 0);
    writeTinyPackage(b + "m2.nvsx", "m2.mesh");
    writeTinyPackage(a + "m1.nvsx", "m1.mesh");
    // Completed in the opposite order to acceptance; each staging folder is moved independently.
    service->onReceived(2, "m2.nvsx", 1.0f);
    service->onReceived(1, "m1.nvsx", 1.0f);
    EXPECT_EQ(exists("m1.mesh"), 1);
    EXPECT_EQ(exists("m2.mesh"), 1);
    EXPECT_FALSE(std::ifstream(a + "m1.nvsx").good());
    std::vector<PackageIndex::Entry> index;
    ASSERT_TRUE(readResourcePackageIndex(folder.path() + "/m2.nvsx", index));
    EXPECT_EQ(index[0].file.name, "m2.mesh");

    // A package stored meanwhile under that name is never replaced.
    offer70(1, 3, {"m3.mesh"}, {4});
    ASSERT_TRUE(service->acceptFile(1, "m3.nvsx", 14, 100));
    writeTinyPackage(service->receiveFolder(1, 14) + "m3.nvsx", "m3.mesh");
    // A file already in the package folder under the same name stays; exists stays 0, so no record
    // was made for the staged copy.
    std::ofstream(folder.path() + "/m3.nvsx") << "stored before";
    service->onReceived(1, "m3.nvsx", 1.0f);
    EXPECT_EQ(exists("m3.mesh"), 0);
    std::ifstream in(folder.path() + "/m3.nvsx");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "stored before");

    // A client that leaves takes its staging folder with it.
    offer70(2, 3, {"m4.mesh"}, {4});
    ASSERT_TRUE(service->acceptFile(2, "m4.nvsx", 14, 100));
    std::ofstream(service->receiveFolder(2, 14) + "m4.nvsx") << "half";
    // Leaving removes the peer's whole staging folder, including its half-written file.
    service->onPeerLeft(2);
    EXPECT_FALSE(std::filesystem::exists(b));
}

TEST_F(TransferServerServiceTest, RecordsBelongToTheirAccount)
{
    record(1, "m1.mesh", "alice's");
    record(2, "m1.mesh", "bob's");
    // Code 1 means the caller's own record; bob gets 0 for alice's record, and an unknown name
    // gets -1 with the name echoed back.
    service->onEvent(collab::c2sEvtPropertyQueryMsg("m1.mesh"), 1);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).code, 1);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).record.caption, "alice's");
    service->onEvent(collab::c2sEvtPropertyQueryMsg("m1.mesh"), 2);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).code, 0);
    service->onEvent(collab::c2sEvtPropertyQueryMsg("nothing"), 2);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).code, -1);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).record.resourceName, "nothing");
}

TEST_F(TransferServerServiceTest, OffersAndWhatTheyLetAClientFetch)
{
    record(1, "m1.mesh", "椅子");
    upload(1, "m1.mesh");
    offer70(1, 2, {"s1.scene", "m1.mesh"}, {5, -1});
    ASSERT_TRUE(service->acceptFile(1, "s1.nvsx", 14, 10));
    writeTinyPackage(service->receiveFolder(1, 14) + "s1.nvsx", "s1.scene");
    service->onReceived(1, "s1.nvsx", 1.0f);

    // An unknown name is answered with an empty list rather than no reply.
    service->onEvent(collab::c2sUploadFileRequestMsg("unknown.mesh"), 2);
    EXPECT_TRUE(last<collab::s2cUploadFileResourceMsg>(75).names.empty());
    service->onEvent(collab::c2sUploadFileRequestMsg("m1.mesh"), 2);
    const auto& single = last<collab::s2cUploadFileResourceMsg>(75);
    EXPECT_EQ(single.kind, 0);
    // The caption of the stored record becomes displayText.
    EXPECT_EQ(single.displayText, "椅子");
    EXPECT_EQ(single.names, (std::vector<std::string>{"m1.mesh"}));
    service->onEvent(collab::c2sUploadFileRequestMsg("s1.scene"), 2);
    const auto& scene = last<collab::s2cUploadFileResourceMsg>(75);
    EXPECT_EQ(scene.kind, 1);
    // A scene lists its own package with folder 14 and its members by resource name with -1.
    EXPECT_EQ(scene.names, (std::vector<std::string>{"s1.nvsx", "m1.mesh"}));
    EXPECT_EQ(scene.folderIds, (std::vector<std::int32_t>{14, -1}));

    collab::c2sUploadCommanMsg reply;
    reply.kind = 1;
    reply.requestName = "s1.scene";
    // Of these, only s1.nvsx was offered to bob as a package; secret.nvsx and ../x are ignored,
    // and m1.mesh is answered with a further 75 naming it instead of a file.
    reply.wanted = {"s1.nvsx", "m1.mesh", "secret.nvsx", "../x"};
    service->onEvent(reply, 2);
    EXPECT_EQ(files, (std::vector<std::string>{"2 s1.nvsx 14"}));
    EXPECT_EQ(last<collab::s2cUploadFileResourceMsg>(75).displayText, "HideNetTransferFile");
    EXPECT_EQ(last<collab::s2cUploadFileResourceMsg>(75).requestName, "m1.mesh");
    reply.kind = 0;
    // m1.nvsx is allowed because bob was offered m1.mesh; the duplicate is sent once.
    reply.wanted = {"m1.nvsx", "m1.nvsx"};
    service->onEvent(reply, 2);
    EXPECT_EQ(files, (std::vector<std::string>{"2 s1.nvsx 14", "2 m1.nvsx 14"})); // once
    // Another client was offered nothing.
    service->onEvent(reply, 1);
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(TransferServerServiceTest, WhatAClientOfferedOrWasOfferedIsBounded)
{
    // Uploaded before the restart so that p1–p4 are stored while the new service starts with no
    // offers.
    for (const char* name : {"p1.mesh", "p2.mesh", "p3.mesh", "p4.mesh"})
        upload(2, name);
    TransferServerService::Options o = options;
    o.maxOffersPerClient = 3;
    restartWith(o);

    // Offers of its own: past three the oldest is forgotten, unless it is arriving.
    offer70(1, 3, {"m1.mesh"}, {4});
    ASSERT_TRUE(service->acceptFile(1, "m1.nvsx", 14, 100));
    // With the bound at 3 and m1 held because it is arriving, m38 being forgotten while m40 is
    // accepted fits m1 taking one of the three places.
    for (int i = 2; i <= 40; ++i)
        offer70(1, 3, {"m" + std::to_string(i) + ".mesh"}, {4});
    EXPECT_FALSE(service->acceptFile(1, "m2.nvsx", 14, 100)) << "forgotten";
    EXPECT_FALSE(service->acceptFile(1, "m38.nvsx", 14, 100)) << "forgotten";
    // m40 becomes the second file arriving, which maxFilesAtOnce 2 still allows.
    EXPECT_TRUE(service->acceptFile(1, "m40.nvsx", 14, 100));
    writeTinyPackage(service->receiveFolder(1, 14) + "m1.nvsx", "m1.mesh");
    service->onReceived(1, "m1.nvsx", 1.0f);
    EXPECT_EQ(exists("m1.mesh"), 1) << "the package that was arriving is stored";

    // Offers the server made: a reply naming a forgotten one sends nothing.
    for (const char* name : {"p1.mesh", "p2.mesh", "p3.mesh", "p4.mesh"})
        service->onEvent(collab::c2sUploadFileRequestMsg(name), 1);
    collab::c2sUploadCommanMsg reply;
    reply.kind = 0;
    reply.wanted = {"p1.nvsx", "p2.nvsx", "p4.nvsx"};
    service->onEvent(reply, 1);
    EXPECT_EQ(files, (std::vector<std::string>{"1 p2.nvsx 14", "1 p4.nvsx 14"}));
}

TEST_F(TransferServerServiceTest, DescriptionList)
{
    record(1, "m1.mesh", "椅子");
    upload(1, "m1.mesh");
    upload(1, "p1.jpg", 4);
    // Fetching the list (1) before asking for it (0) sends nothing.
    service->onEvent(collab::c2sDownloadResourceDes(1), 2); // not asked first: nothing
    EXPECT_TRUE(files.empty());
    service->onEvent(collab::c2sDownloadResourceDes(0), 2);
    EXPECT_EQ(last<collab::s2cDownloadResourceDes>(78).count, 2);
    EXPECT_EQ(last<collab::s2cDownloadResourceDes>(78).names, (std::vector<std::string>{"resourceList.txt"}));
    std::ifstream in(folder.path() + "/resourceList.txt", std::ios::binary);
    // Each line is name, offered type and caption separated by tabs; p1.jpg has no record, so its
    // name stands in for the caption.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "m1.mesh\t3\t椅子\np1.jpg\t4\tp1.jpg\n");
    service->onEvent(collab::c2sDownloadResourceDes(1), 2);
    EXPECT_EQ(files, (std::vector<std::string>{"2 resourceList.txt 14"}));
}

// A record's texts are bounded before it is stored; details keep their line
// breaks up to their larger bound. Every record kind is checked.
TEST_F(TransferServerServiceTest, RecordFieldsAreBounded)
{
    using collab_server::FieldBounds;
    const std::string lines = "第一行\r\n第二行\n";
    // fullDetails is exactly kMultiLine bytes: size() counts bytes, including the multibyte
    // characters and the \r\n.
    const std::string fullDetails = lines + std::string(FieldBounds::kMultiLine - lines.size(), 'd');
    collab::HouseProperty house;
    house.resourceName = "h.house";
    house.details = std::string(FieldBounds::kMultiLine + 1, 'd');
    collab::SceneProperty scene;
    scene.resourceName = "s.scene";
    scene.designer = std::string(FieldBounds::kRecordText + 1, 'n');
    collab::WallPaperProperty picture;
    picture.resourceName = "p.jpg";
    // 15 << 20 is 15 MiB of 'b', far beyond any field bound.
    picture.brand = std::string(15u << 20, 'b');
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        {"details at the bound, with line breaks", [&] { record(1, "ok.mesh", "c", fullDetails); }, "ok.mesh", true},
        {"details over the bound", [&] { record(1, "long.mesh", "c", fullDetails + "d"); }, "long.mesh", false},
        {"caption over the bound",
         [&] { record(1, "cap.mesh", std::string(FieldBounds::kRecordText + 1, 'c')); }, "cap.mesh", false},
        {"house details", [&] { service->onEvent(collab::c2sEvtHousePropertyMsg(house), 1); }, "h.house", false},
        {"scene designer", [&] { service->onEvent(collab::c2sEvtScenePropertyMsg(scene), 1); }, "s.scene", false},
        {"15 MB picture brand", [&] { service->onEvent(collab::c2sEvtWallpaperPropertyMsg(picture), 1); }, "p.jpg",
         false},
    };
    // Each case is sent, then the store is read directly, so refusal is checked whatever the
    // service answered.
    for (const auto& c : cases) {
        c.send();
        EXPECT_EQ(stored(c.name), c.kept) << c.what;
    }
    service->onEvent(collab::c2sEvtPropertyQueryMsg("ok.mesh"), 1);
    // The record keeps its line breaks byte for byte, \r\n included.
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).record.details, fullDetails);
    const std::size_t before = sent.size();
    // A 1 MiB name must get no reply to a query nor to an existence check.
    service->onEvent(collab::c2sEvtPropertyQueryMsg(std::string(1u << 20, 'n')), 1);
    service->onEvent(collab::c2sResourceExistMsg(std::string(1u << 20, 'n')), 1);
    EXPECT_EQ(sent.size(), before) << "an oversized name is not echoed";
}

TEST_F(TransferServerServiceTest, RecordQuotaPerAccount)
{
    auto o = options;
    o.maxRecordsPerUser = 2;
    o.maxRecordBytesPerUser = 2000;
    restartWith(o);
    record(1, "a.mesh", "a");
    record(1, "b.mesh", "b");
    // With the count quota at 2, the third distinct record is refused.
    record(1, "c.mesh", "c");
    EXPECT_TRUE(stored("a.mesh") && stored("b.mesh"));
    EXPECT_FALSE(stored("c.mesh")) << "a third record";
    // Replacing a record of one's own is kept even at the quota.
    record(1, "a.mesh", "a again");
    service->onEvent(collab::c2sEvtPropertyQueryMsg("a.mesh"), 1);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).record.caption, "a again") << "replacing one's own is no new one";
    // 2000 bytes of details alone reach the 2000-byte bound, and with name and caption added the
    // record is refused; bob's smaller record passes under his own quota.
    record(2, "big.mesh", "big", std::string(2000, 'd'));
    EXPECT_FALSE(stored("big.mesh")) << "over the bytes";
    record(2, "small.mesh", "small", std::string(1000, 'd'));
    EXPECT_TRUE(stored("small.mesh")) << "another account has its own quota";
}

// Quotas and the free-space floor refuse a file before a byte is written;
// files still arriving count.
TEST_F(TransferServerServiceTest, PackageQuotasAndFreeSpaceFloor)
{
    auto o = options;
    o.maxPackagesPerUser = 2;
    o.maxPackageBytesPerUser = 250;
    restartWith(o);
    upload(1, "m1.mesh");
    // Alice has m1 stored (100 announced); s1 takes 200 of the 250 bytes, so m2's extra 10 would
    // fit by bytes (210) and is refused by the count: one stored plus one arriving is 2.
    offer70(1, 2, {"s1.scene", "m2.mesh", "m3.mesh"}, {5, -1, -1});
    EXPECT_TRUE(service->acceptFile(1, "s1.nvsx", 14, 100));
    EXPECT_FALSE(service->acceptFile(1, "m2.nvsx", 14, 10)) << "one stored and one arriving";
    EXPECT_TRUE(service->acceptFile(2, "x.nvsx", 14, 10) == false) << "bob expects nothing anyway";

    users[3] = "carol";
    offer70(3, 2, {"s3.scene", "m4.mesh"}, {5, -1});
    // Carol: s3 at 200 fits, then m4 makes 300 > 250 because the arriving s3 is counted.
    EXPECT_TRUE(service->acceptFile(3, "s3.nvsx", 14, 200));
    EXPECT_FALSE(service->acceptFile(3, "m4.nvsx", 14, 100)) << "over the bytes, the one arriving counted";

    // 2^62 bytes is beyond any disk, so anything refused here by the floor is refused by free
    // space.
    o.minFreeBytes = 1ull << 62;
    restartWith(o);
    users[4] = "dan";
    offer70(4, 3, {"d.mesh"}, {4});
    EXPECT_FALSE(service->acceptFile(4, "d.nvsx", 14, 10)) << "below the free-space floor";
    // The floor applies to records too, not only to files.
    record(4, "d.mesh", "d");
    EXPECT_FALSE(stored("d.mesh"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/.staging/4")) << "nothing written";
}

TEST_F(TransferServerServiceTest, ControlBytesOfACaptionBecomeSpacesInTheList)
{
    // The literal is split so that 'e' is not read as part of the \x01 escape.
    record(1, "m1.mesh", "a\nb\tc\rd\x01" "e");
    upload(1, "m1.mesh");
    service->onEvent(collab::c2sDownloadResourceDes(0), 2);
    std::ifstream in(folder.path() + "/resourceList.txt", std::ios::binary);
    // \n, \t, \r and \x01 each become one space, so a caption cannot break the tab- and
    // line-separated list.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "m1.mesh\t3\ta b c d e\n");
    service->onEvent(collab::c2sEvtPropertyQueryMsg("m1.mesh"), 1);
    EXPECT_EQ(last<collab::c2sEvtModelPropertyMsg>(96).record.caption, "a\nb\tc\rd\x01" "e") << "the record keeps its bytes";
}

// The free-space floor counts the announced size of every file still
// arriving, from any client: three files that each pass it alone but not
// together are not all taken; a finished or dropped file gives its promise
// back.
TEST_F(TransferServerServiceTest, FreeSpaceFloorCountsFilesStillArriving)
{
    const std::uint64_t mb = 1ull << 20;
    // free is read by the hook at each call, so the test can change it between calls.
    std::uint64_t free = 1000 * mb;
    auto o = options;
    o.maxPackageBytes = 1ull << 30;
    // 1000 MB free minus the 900 MB floor leaves 100 MB for files promised.
    o.minFreeBytes = 900 * mb; // 100 MB may arrive
    hooks.freeBytes = [&free] { return free; };
    restartWith(o);
    users[3] = "carol";
    for (yake::net::PeerId p : {1, 2, 3})
        offer70(p, 3, {"m" + std::to_string(p) + ".mesh"}, {4});
    EXPECT_TRUE(service->acceptFile(1, "m1.nvsx", 14, 40 * mb));
    EXPECT_TRUE(service->acceptFile(2, "m2.nvsx", 14, 40 * mb));
    // 40 + 40 + 40 = 120 MB promised against 100 MB, so the third is refused.
    EXPECT_FALSE(service->acceptFile(3, "m3.nvsx", 14, 40 * mb)) << "120 MB promised into 100";
    service->onFileDropped(2, "m2.nvsx");
    // After the drop: 40 + 40 = 80 MB.
    EXPECT_TRUE(service->acceptFile(3, "m3.nvsx", 14, 40 * mb)) << "the dropped file's promise is back";

    // Finished: its bytes are on the disk now, no longer promised.
    writeTinyPackage(service->receiveFolder(1, 14) + "m1.nvsx", "m1.mesh");
    // The package written is tiny; lowering free by 40 MB stands for the bytes having landed on
    // disk.
    free -= 40 * mb;
    service->onReceived(1, "m1.nvsx", 1.0f);
    offer70(2, 3, {"m4.mesh"}, {4});
    // Now 960 − 900 = 60 MB of room, with m3's 40 promised; m4's 20 makes exactly 60 and is
    // accepted; had m1 still been counted it would be 100.
    EXPECT_TRUE(service->acceptFile(2, "m4.nvsx", 14, 20 * mb));
}

// No account and no address holds more than its share of incoming files.
TEST_F(TransferServerServiceTest, FilesAtOnceArePerAccountAndPerAddress)
{
    auto o = options;
    o.maxFilesAtOnce = 2;
    o.maxFilesPerAddress = 3;
    // Peers 1 and 2 share one address, 3 and 4 another; operator[] returns an empty address for
    // any other peer.
    std::map<yake::net::PeerId, std::string> ips{{1, "10.0.0.7"}, {2, "10.0.0.7"}, {3, "10.0.0.8"}, {4, "10.0.0.8"}};
    hooks.peerIp = [&ips](yake::net::PeerId p) { return ips[p]; };
    restartWith(o);
    users[3] = "carol";
    // Carol on two connections: the per-account limit must add up across both peers.
    users[4] = "carol"; // the same account on a second connection
    for (yake::net::PeerId p : {1, 2, 3, 4}) {
        const std::string n = std::to_string(p);
        offer70(p, 2, {"s" + n + ".scene", "a" + n + ".mesh", "b" + n + ".mesh"}, {5, -1, -1});
    }
    const struct {
        yake::net::PeerId peer;
        const char* name;
        bool ok;
    } cases[] = {
        {1, "s1.nvsx", true}, {1, "a1.nvsx", true}, {1, "b1.nvsx", false}, // alice: two at once
        {2, "s2.nvsx", true}, {2, "a2.nvsx", false},                       // bob: the address's third, then over
        {3, "s3.nvsx", true}, {4, "s4.nvsx", true}, {4, "a4.nvsx", false}, // carol on two connections: two
    };
    for (const auto& c : cases)
        EXPECT_EQ(service->acceptFile(c.peer, c.name, 14, 10), c.ok) << c.name << " from " << c.peer;
}
