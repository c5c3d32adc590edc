// The file-transfer service and its queue over a recording connection: what
// goes out for each road, what the rows show, when the queue moves on.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "collab/FileTransferServiceHolder.h"
#include "collab/IFileTransferService.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferMessages.h"
#include "collab/TransferRowTable.h"
#include "resource_library/INetSubject.h"
#include "tests/collab/TransferTestSupport.h"

using namespace transfertest;
using collab::IFileTransferService;

namespace {

// The whole file is read as bytes. A file that cannot be opened reads as an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each update call is counted, so the tests can tell when and how often the description list
// ended.
struct CountingSubject : INetSubject {
    int updates = 0;
    void update() override { ++updates; }
};

class FileTransferServiceTest : public ::testing::Test {
protected:
    // Every test gets a fresh temporary package folder and a fake library holding a model, a scene
    // that uses the model, and a picture. The model's entry yields category 5 and folder 9 in its
    // property message.
    void SetUp() override
    {
        dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("transfer-%%%%%%");
        boost::filesystem::create_directories(dir);
        lib = std::make_unique<FakeLibrary>(dir.string() + "/");
        lib->res["m1.mesh"] = {3, "椅子", {{"m1.mesh", 4}, {"m1.xml", 11}, {"m1.jpg", 7}}, true, 5, 9, true};
        lib->res["s1.scene"] = {2, "样板间", {{"s1.scene", 5}, {"s1.xml", 11}, {"s1.plan", 1}, {"m1.mesh", 4}},
                                true, 11001, -1, true};
        lib->res["p1.jpg"] = {4, "", {{"p1.jpg", 3}, {"p1.xml", 11}}, true, 7, -1, true};
        holder = std::make_unique<collab::FileTransferServiceHolder>(*lib, rows);
        holder->setUserMessage([this](const std::string& m) { messages.push_back(m); });
        // Messages that the host delivers are decoded by the recording connection. Anything that
        // start itself sends stays recorded, since the clearing comes first.
        host.decoder = &conn;
        conn.sent.clear();
        // The connection is a member of the fixture, so the shared_ptr is given a deleter that
        // does nothing.
        service().startWith(host, std::shared_ptr<yake::net::INetEventConnection>(&conn, [](auto*) {}),
                            [this] { return online; });
        // The service's clock reads now, which moves only when a test advances it.
        service().setClock([this] { return now; });
        service().connectTransferFinished([this] { ++finished; });
        service().setPlacer([this](const std::string& n) { placed.push_back(n); });
    }
    void TearDown() override { boost::filesystem::remove_all(dir); }

public:
    IFileTransferService& service() { return holder->service(); }

    // This delivers the server's answer to a send request, naming the files it wants for the
    // request.
    void answer71(const std::string& request, std::vector<std::string> wanted)
    {
        collab::s2cSendFileResponseMsg m;
        m.requestName = request;
        m.wanted = std::move(wanted);
        host.deliver(m);
    }
    // This delivers the server's offer for a requested resource, with its kind, display text,
    // names and folder ids.
    void offer(int kind, const std::string& request, const std::string& display, std::vector<std::string> names,
               std::vector<std::int32_t> ids)
    {
        collab::s2cUploadFileResourceMsg m;
        m.kind = kind;
        m.requestName = request;
        m.displayText = display;
        m.names = std::move(names);
        m.folderIds = std::move(ids);
        host.deliver(m);
    }
    // A missing row fails the test, and a default row is returned in its place.
    collab::TransferRowTable::TransferRow row(const std::string& name)
    {
        collab::TransferRowTable::TransferRow r;
        EXPECT_TRUE(rows.row(name, r)) << name;
        return r;
    }
    // It returns null when no message 76 has been sent.
    const collab::c2sUploadCommanMsg* last76() { return conn.last<collab::c2sUploadCommanMsg>(76); }
    bool exists(const std::string& package) const { return boost::filesystem::exists(dir / package); }

    boost::filesystem::path dir;
    std::unique_ptr<FakeLibrary> lib;
    collab::TransferRowTable rows;
    RecordingConnection conn;
    DirectHost host;
    std::unique_ptr<collab::FileTransferServiceHolder> holder;
    bool online = true;
    IFileTransferService::Clock::time_point now{};
    int finished = 0;
    std::vector<std::string> messages, placed;
};

} // namespace

TEST_F(FileTransferServiceTest, StartSetsUpOnlyThePackageFolder)
{
    // Only folder 14, the package folder, is set up on the connection, with a window of 5.
    EXPECT_EQ(conn.folders, (std::map<int, std::string>{{14, dir.string() + "/"}}));
    EXPECT_EQ(conn.window, 5);
}

TEST_F(FileTransferServiceTest, SceneUploadAnnouncesItsModelBeforeTheRequest)
{
    holder->queueUpload("s1.scene");
    // The model's property message 96 goes out before the request 70 that names it.
    ASSERT_EQ(conn.ids(), (std::vector<int>{96, 70}));
    auto* prop = conn.last<collab::c2sEvtModelPropertyMsg>(96);
    EXPECT_EQ(prop->record.resourceName, "m1.mesh");
    EXPECT_EQ(prop->record.caption, "椅子");
    EXPECT_EQ(prop->record.category, 5);
    EXPECT_EQ(prop->record.folder, 9);
    auto* req = conn.last<collab::c2sSendFileRequestMsg>(70);
    EXPECT_EQ(req->type, 2);
    EXPECT_EQ(req->names, (std::vector<std::string>{"s1.scene", "m1.mesh"}));
    // The scene carries folder id 5 and its model carries -1.
    EXPECT_EQ(req->folderIds, (std::vector<std::int32_t>{5, -1}));
    EXPECT_EQ(conn.channels, (std::vector<int>{3, 3}));
    // The row is labelled with the scene's caption.
    EXPECT_EQ(row("s1.scene").statusLabel, "样板间");
}

TEST_F(FileTransferServiceTest, UploadWithoutTypedResourcesListsOnlyItselfAndShowsItsName)
{
    holder->queueUpload("p1.jpg");
    ASSERT_EQ(conn.ids(), (std::vector<int>{70}));
    EXPECT_EQ(conn.last<collab::c2sSendFileRequestMsg>(70)->names, (std::vector<std::string>{"p1.jpg"}));
    EXPECT_EQ(row("p1.jpg").statusLabel, "p1.jpg"); // no caption: its name
}

TEST_F(FileTransferServiceTest, SendProgressIsTheMeanAndFinishesOnceWhenAllArrived)
{
    holder->queueUpload("s1.scene");
    // The answer wants both names, so each is packed into its own package.
    answer71("s1.scene", {"s1.scene", "m1.mesh"});
    EXPECT_EQ(lib->written, (std::vector<std::string>{"s1.scene", "m1.mesh"}));
    EXPECT_EQ(lib->sceneWritten, (std::vector<std::string>{"s1.scene"})) << "the model travels in its own package";
    EXPECT_EQ(conn.files, (std::vector<std::pair<std::string, int>>{{"s1.nvsx", 14}, {"m1.nvsx", 14}}));
    // The row shows the mean of its packages once the table ticks: (0.5 + 1.0) / 2 = 0.75.
    conn.sentCb({"s1.nvsx", 0.5f});
    conn.sentCb({"m1.nvsx", 1.0f});
    rows.tick();
    EXPECT_FLOAT_EQ(row("s1.scene").progress, 0.75f);
    EXPECT_EQ(finished, 0);
    // Once fully sent, the model's package is removed, while the half-sent scene package is still
    // on disk.
    EXPECT_FALSE(exists("m1.nvsx")) << "sent: no file of it stays";
    EXPECT_NE(fileText(dir.string() + "/s1.nvsx"), "");
    conn.sentCb({"s1.nvsx", 1.0f});
    // A completion that is repeated does not finish the transfer a second time.
    conn.sentCb({"s1.nvsx", 1.0f}); // late repeat
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(service().transferIdle());
}

TEST_F(FileTransferServiceTest, SceneWhoseServerWantsOnlyTheModelPacksItWhole)
{
    holder->queueUpload("s1.scene");
    // When only the model is wanted, it is packed the usual way and the scene is not written at
    // all.
    answer71("s1.scene", {"m1.mesh"});
    EXPECT_EQ(lib->written, (std::vector<std::string>{"m1.mesh"}));
    EXPECT_TRUE(lib->sceneWritten.empty());
    EXPECT_EQ(conn.files, (std::vector<std::pair<std::string, int>>{{"m1.nvsx", 14}}));
}

TEST_F(FileTransferServiceTest, AnswersThatCannotBeUsed)
{
    holder->queueUpload("p1.jpg");
    // An answer for a request that was never made is ignored, and so is one naming a path with
    // "..". Nothing is packed or sent for either.
    answer71("never.sent", {"never.sent"});
    answer71("p1.jpg", {"../p1.jpg"});
    EXPECT_TRUE(lib->written.empty());
    EXPECT_TRUE(conn.files.empty());
    // A non-scene answer wanting two names: the message twice, only the offered one packed.
    answer71("p1.jpg", {"p1.jpg", "other.jpg"});
    // The answer wants two names for a non-scene upload. The error message is reported twice, and
    // only the offered name is packed.
    EXPECT_EQ(messages, (std::vector<std::string>(2, "error in IFileTransferService::onProSendUnSceneFileResponseMsg!")));
    EXPECT_EQ(lib->written, (std::vector<std::string>{"p1.jpg"}));
}

TEST_F(FileTransferServiceTest, EmptyAnswerCompletesTheRowAndFinishes)
{
    holder->queueUpload("p1.jpg");
    // An answer wanting nothing completes the row at 100 percent and finishes the transfer.
    answer71("p1.jpg", {});
    rows.tick();
    EXPECT_EQ(rows.cells()[0][2], "100.000000");
    EXPECT_EQ(finished, 1);
}

TEST_F(FileTransferServiceTest, QueueRunsOneAtATimeAndFailuresMoveItOn)
{
    // Packing the model is made to fail when its answer comes.
    lib->failWrite.insert("m1.mesh");
    holder->queueUpload("m1.mesh");
    holder->queueUpload("p1.jpg");
    // The second queued upload is listed as waiting, and only the first request 70 has gone out.
    EXPECT_EQ(row("p1.jpg").statusLabel, "等待中....");
    EXPECT_EQ(conn.ids(), (std::vector<int>{70}));
    // Queueing a name that is already queued is refused with a message, and the waiting count
    // stays at 1.
    holder->queueUpload("p1.jpg");
    EXPECT_EQ(messages, (std::vector<std::string>{"该资源已经被添加到资源列表中了！"}));
    EXPECT_EQ(holder->waiting(), 1u);

    // Failed packing finishes the first transfer and starts the next one, whose request 70 names
    // only the picture.
    answer71("m1.mesh", {"m1.mesh"}); // packing fails
    EXPECT_EQ(finished, 1);
    rows.tick();
    EXPECT_EQ(rows.cells()[0], (collab::TransferRowTable::Cells{"椅子", "", "0.000000", "上传失败"}))
        << "the failure in place of the direction";
    EXPECT_EQ(conn.last<collab::c2sSendFileRequestMsg>(70)->names, (std::vector<std::string>{"p1.jpg"}));
    EXPECT_EQ(holder->waiting(), 0u);
}

TEST_F(FileTransferServiceTest, RowsShowPercentAfterTheTick)
{
    // The second column stays empty and the progress shows as a percent with six decimals. For
    // this row the direction column reads the download text.
    rows.addTransferRow("a", "等待中....", true, 0.0f);
    EXPECT_EQ(rows.cells()[0], (collab::TransferRowTable::Cells{"等待中....", "", "0.000000", "下载"}));
    rows.setRowProgress("a", 0.5f);
    rows.setRowLabel("a", "x");
    // Progress for a name with no row is ignored.
    rows.setRowProgress("missing", 0.5f);
    EXPECT_EQ(rows.cells()[0][2], "0.000000");
    // Changes show only after a tick, which returns the indices of the rows it changed. A tick
    // with nothing new returns none.
    EXPECT_EQ(rows.tick(), (std::vector<int>{0}));
    EXPECT_EQ(rows.cells()[0][2], "50.000000");
    EXPECT_EQ(rows.cells()[0][0], "x");
    EXPECT_TRUE(rows.tick().empty());
}

TEST_F(FileTransferServiceTest, DownloadReceivesOnlyWhatItAskedFor)
{
    // A download starts with request 74, carrying the resource name.
    holder->queueDownload("m2.mesh");
    EXPECT_EQ(conn.last<collab::c2sUploadFileRequestMsg>(74)->text, "m2.mesh");
    // No file is accepted before the server has offered the resource.
    EXPECT_FALSE(conn.accept(0, "m2.nvsx", 14, 10)); // not offered yet
    offer(0, "m2.mesh", "沙发", {"m2.mesh"}, {14});
    // Reply 76 asks for the package name, with .nvsx in place of .mesh.
    EXPECT_EQ(last76()->wanted, (std::vector<std::string>{"m2.nvsx"}));
    EXPECT_EQ(conn.acceptedWhenAsked, (std::vector<bool>{true}));
    EXPECT_EQ(row("m2.mesh").statusLabel, "沙发");

    // Only the expected package, in folder 14 and of an allowed size, is accepted. A size of 2^31
    // + 1 bytes is refused, and so are other names and other folders.
    struct Case {
        const char* name;
        int folder;
        std::uint64_t size;
        bool ok;
    } cases[] = {{"m2.nvsx", 14, 100, true},          {"m2.nvsx", 4, 100, false},
                 {"m2.nvsx", 14, (2ull << 30) + 1, false}, {"resourceMag.txt", 14, 10, false},
                 {"m2.mesh", 14, 10, false},          {"other.nvsx", 14, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(conn.accept(0, c.name, c.folder, c.size), c.ok) << c.name << " " << c.folder;

    // When the package has fully arrived it is read into the library, then removed, and the
    // transfer finishes.
    std::ofstream(dir.string() + "/m2.nvsx") << "bytes";
    conn.receivedCb({"m2.nvsx", 0.5f});
    EXPECT_EQ(finished, 0);
    conn.receivedCb({"m2.nvsx", 1.0f});
    EXPECT_EQ(lib->read, (std::vector<std::string>{"m2.nvsx"}));
    EXPECT_FALSE(exists("m2.nvsx")) << "read: no file of it stays";
    EXPECT_EQ(finished, 1);
    // A finished download no longer accepts its package.
    EXPECT_FALSE(conn.accept(0, "m2.nvsx", 14, 10)); // done: no longer expected
}

TEST_F(FileTransferServiceTest, HostileOffersAreIgnored)
{
    holder->queueDownload("m2.mesh");
    // Offers with path separators or ".." in a name or in the request, or of kind 2, are all
    // dropped. No 76 goes out and no file is accepted.
    offer(0, "m2.mesh", "x", {"../../etc/passwd"}, {14});
    offer(0, "../m2.mesh", "x", {"m2.mesh"}, {14});
    offer(0, "m2.mesh", "x", {"a\\b"}, {14});
    offer(2, "m2.mesh", "x", {"m2.mesh"}, {14});
    EXPECT_EQ(last76(), nullptr);
    EXPECT_FALSE(conn.accept(0, "passwd", 14, 1));
    // A 71 or file progress for names nobody asked for changes nothing.
    conn.receivedCb({"m2.mesh", 1.0f});
    conn.sentCb({"x.nvsx", 1.0f});
    EXPECT_TRUE(lib->read.empty());
    EXPECT_EQ(finished, 0);
}

TEST_F(FileTransferServiceTest, OffersOfHeldResources)
{
    // Visible and marked: nothing new → 76 empty, row 1.0, finished.
    holder->queueDownload("m1.mesh");
    // A resource that is held already is asked for with an empty 76. It is refiled, its row goes
    // to 1.0, and the transfer finishes.
    offer(0, "m1.mesh", "椅子", {"m1.mesh"}, {14});
    EXPECT_TRUE(last76()->wanted.empty());
    EXPECT_EQ(lib->refiled, (std::vector<std::string>{"m1.mesh"}));
    EXPECT_FLOAT_EQ(row("m1.mesh").progress, 1.0f);
    EXPECT_EQ(finished, 1);
    // Hidden and marked: still finishes, so the queue does not wait for ever.
    holder->queueDownload("p1.jpg");
    // A hidden offer still finishes the queued transfer but leaves the row's label alone.
    offer(0, "p1.jpg", IFileTransferService::kHidden, {"p1.jpg"}, {14});
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(row("p1.jpg").statusLabel, "等待中...."); // hidden: row unchanged
    // Not marked (a dependency): never finishes anything.
    offer(0, "s1.scene", IFileTransferService::kHidden, {"s1.scene"}, {14});
    // An offer for a resource that was never queued finishes nothing.
    EXPECT_EQ(finished, 2);
}

TEST_F(FileTransferServiceTest, OfferNamingNothingFailsTheDownload)
{
    holder->queueDownload("gone.mesh");
    offer(0, "gone.mesh", "gone.mesh", {}, {});
    EXPECT_EQ(finished, 1);
    rows.tick();
    EXPECT_EQ(rows.cells()[0][3], "下载失败");
}

TEST_F(FileTransferServiceTest, SceneDownloadWaitsForItsDependency)
{
    holder->queueDownload("s2.scene");
    // The first two names are asked for even when held; later held ones are skipped.
    offer(1, "s2.scene", "卧室", {"s2.nvsx", "m3.mesh", "m1.mesh"}, {14, -1, -1});
    EXPECT_EQ(last76()->kind, 1);
    // The held m1.mesh comes third, so it is skipped, while the held names in the first two places
    // would still be asked for.
    EXPECT_EQ(last76()->wanted, (std::vector<std::string>{"s2.nvsx", "m3.mesh"}));
    EXPECT_EQ(rows.cells().size(), 1u); // the queued row is relabelled, not repeated
    // A dependency is named by its resource name, which is not accepted as a file.
    EXPECT_FALSE(conn.accept(0, "m3.mesh", 14, 1)); // a dependency is no file

    // The hidden offer for the dependency is answered by asking for its package.
    offer(0, "m3.mesh", IFileTransferService::kHidden, {"m3.mesh"}, {14});
    EXPECT_EQ(last76()->wanted, (std::vector<std::string>{"m3.nvsx"}));
    std::ofstream(dir.string() + "/s2.nvsx") << "scene";
    conn.receivedCb({"s2.nvsx", 1.0f});
    EXPECT_EQ(finished, 0);
    // One of the two packages has arrived, so the row shows 0.5 and nothing is read yet.
    EXPECT_FLOAT_EQ(row("s2.scene").progress, 0.5f);
    conn.receivedCb({"m3.nvsx", 1.0f});
    // The model is read before the scene even though the scene arrived first.
    EXPECT_EQ(lib->read, (std::vector<std::string>{"m3.nvsx", "s2.nvsx"}));
    EXPECT_FLOAT_EQ(row("s2.scene").progress, 1.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(exists("s2.nvsx"));
}

TEST_F(FileTransferServiceTest, DependencyBringingNothingNewCompletesTheScene)
{
    holder->queueDownload("s2.scene");
    // The scene's only dependency is held already, so the scene waits only for that offer.
    offer(1, "s2.scene", "卧室", {"s2.nvsx", "m1.mesh"}, {14, -1});
    conn.receivedCb({"s2.nvsx", 1.0f});
    EXPECT_EQ(finished, 0);
    offer(0, "m1.mesh", IFileTransferService::kHidden, {"m1.mesh"}, {14}); // held already
    EXPECT_EQ(finished, 1);
}

TEST_F(FileTransferServiceTest, WaitingModelFetchPlacesOnceAndRaisesNothing)
{
    int shown = 0;
    rows.setShowHandler([&] { ++shown; });
    // A waiting fetch is not a queued transfer: it makes no rows and never opens the list.
    service().addWaitingFetch("m2.mesh");
    service().requestResource("m2.mesh");
    offer(0, "m2.mesh", "沙发", {"m2.mesh"}, {14}); // the server's offer is a visible one
    EXPECT_EQ(shown, 0) << "no list for a fetch";
    EXPECT_FALSE(rows.columnsMade());
    conn.receivedCb({"m2.nvsx", 1.0f});
    // The second completion places nothing more, and finished stays at 0 because nothing was
    // queued.
    conn.receivedCb({"m2.nvsx", 1.0f});
    EXPECT_EQ(placed, (std::vector<std::string>{"m2.mesh"}));
    EXPECT_EQ(finished, 0);
}

TEST_F(FileTransferServiceTest, UnreadablePackageFailsAndRegistersNothing)
{
    // Reading the package is made to fail, so the download fails and the package is still removed.
    lib->failRead.insert("m2.nvsx");
    holder->queueDownload("m2.mesh");
    offer(0, "m2.mesh", "沙发", {"m2.mesh"}, {14});
    std::ofstream(dir.string() + "/m2.nvsx") << "no package";
    conn.receivedCb({"m2.nvsx", 1.0f});
    EXPECT_EQ(finished, 1);
    rows.tick();
    EXPECT_EQ(rows.cells()[0][3], "下载失败");
    EXPECT_FALSE(exists("m2.nvsx"));
}

TEST_F(FileTransferServiceTest, SilentOrStalledServerFailsTheTransfer)
{
    holder->queueDownload("m2.mesh");
    holder->queueUpload("p1.jpg");
    // 29 seconds without an answer pass, and 31 seconds fail the download. The limit lies between
    // them.
    now += std::chrono::seconds(29);
    service().checkTimeouts(now);
    EXPECT_EQ(finished, 0);
    now += std::chrono::seconds(2);
    service().checkTimeouts(now);
    EXPECT_EQ(finished, 1);
    rows.tick();
    EXPECT_EQ(rows.cells()[0][0], "m2.mesh") << "not named yet: the resource's name, not waiting";
    EXPECT_EQ(rows.cells()[0][3], "下载失败");
    // The upload started next: answered, then no progress for a minute.
    answer71("p1.jpg", {"p1.jpg"});
    // After some progress, 59 seconds of silence pass and 61 seconds fail the upload. The progress
    // already shown is kept.
    conn.sentCb({"p1.nvsx", 0.25f});
    now += std::chrono::seconds(59);
    service().checkTimeouts(now);
    EXPECT_EQ(finished, 1);
    now += std::chrono::seconds(2);
    service().checkTimeouts(now);
    EXPECT_EQ(finished, 2);
    rows.tick();
    EXPECT_EQ(rows.cells()[1][3], "上传失败");
    EXPECT_FLOAT_EQ(row("p1.jpg").progress, 0.25f); // kept
    conn.sentCb({"p1.nvsx", 1.0f}); // too late: nothing more
    EXPECT_EQ(finished, 2);
}

namespace {

// A way a transfer is given up: what is done before (the transfer under way)
// and the cause itself.
struct GiveUp {
    // The cause is a label shown in the parameter's printed name.
    const char* cause;
    bool download;
    bool answered; // the server answered: a package was on its way
    std::function<void(FileTransferServiceTest&)> cut;
};

// GoogleTest calls this to print the parameter when a case fails.
void PrintTo(const GiveUp& g, std::ostream* out)
{
    *out << (g.download ? "download, " : "upload, ") << g.cause;
}

class GivenUpTransfer : public FileTransferServiceTest, public ::testing::WithParamInterface<GiveUp> {
};

// This advances the clock one second past the given limit and then checks.
const auto later = [](std::chrono::seconds by) {
    return [by](FileTransferServiceTest& t) {
        t.now += by + std::chrono::seconds(1);
        t.service().checkTimeouts(t.now);
    };
};
// The loss is noticed only at the next check, which reads the online flag.
const auto serverLost = [](FileTransferServiceTest& t) {
    t.online = false;
    t.service().checkTimeouts(t.now);
};

const GiveUp kGiveUps[] = {
    {"no answer", true, false, later(IFileTransferService::kAnswerWithin)},
    {"no answer", false, false, later(IFileTransferService::kAnswerWithin)},
    {"no progress", true, true, later(IFileTransferService::kStallAfter)},
    {"no progress", false, true, later(IFileTransferService::kStallAfter)},
    {"server lost", true, true, serverLost},
    {"server lost", false, true, serverLost},
    {"server lost before it answered", true, false, serverLost},
    {"package cut off", true, true, [](FileTransferServiceTest& t) { t.conn.dropped(0, "m2.nvsx"); }},
    {"refused: an offer of nothing", true, false,
     [](FileTransferServiceTest& t) { t.offer(0, "m2.mesh", "沙发", {}, {}); }},
    {"refused: wants nothing that was offered", false, false,
     [](FileTransferServiceTest& t) { t.answer71("m1.mesh", {"other.mesh"}); }},
};

} // namespace

// Every way the service gives a transfer up, both ways: the row keeps its
// label and progress and shows the failure of its direction in place of the
// direction, the queue moves on, and no package of it stays behind, also one
// that lands afterwards.
TEST_P(GivenUpTransfer, RowSaysSoAndNoPackageStays)
{
    const GiveUp& g = GetParam();
    // The download uses a resource that is not held and the upload uses the model, so in both
    // cases a package would really travel.
    const std::string name = g.download ? "m2.mesh" : "m1.mesh";
    const std::string package = g.download ? "m2.nvsx" : "m1.nvsx";
    if (g.download)
        holder->queueDownload(name);
    else
        holder->queueUpload(name);
    holder->queueUpload("p1.jpg"); // waits behind it
    if (g.answered) {
        if (g.download) {
            offer(0, name, "沙发", {name}, {14});
            conn.receivedCb({package, 0.5f});
        } else {
            answer71(name, {name});
            // On an answered upload the package is on disk before any progress is reported.
            ASSERT_TRUE(exists(package));
            conn.sentCb({package, 0.5f});
        }
    }
    // A check at the unchanged time must give nothing up, so the failure below comes from the
    // cause alone.
    service().checkTimeouts(now);
    ASSERT_EQ(finished, 0) << "nothing given up before the cause";

    g.cut(*this);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(holder->waiting(), 0u) << "the queue moved on";
    rows.tick();
    // An unanswered download that was not refused was never named by an offer, so its row keeps
    // the resource name. A refused or answered download got the caption 沙发 from its offer, and an
    // upload shows its caption 椅子.
    const std::string label = !g.answered && g.download && std::string(g.cause).find("refused") == std::string::npos
                                  ? name : (g.download ? "沙发" : "椅子");
    EXPECT_EQ(rows.cells()[0], (collab::TransferRowTable::Cells{label, "", g.answered ? "50.000000" : "0.000000",
                                                                 g.download ? "下载失败" : "上传失败"}));
    EXPECT_FALSE(exists(package));

    if (g.answered && g.download) {
        // The file was on its way: when it lands after all, it is removed, not read.
        std::ofstream(dir / package) << "package";
        conn.receivedCb({package, 1.0f});
        EXPECT_FALSE(exists(package));
        EXPECT_TRUE(lib->read.empty());
    }
    // Later progress of the given-up transfer changes nothing.
    conn.sentCb({package, 1.0f});
    rows.tick();
    EXPECT_EQ(rows.cells()[0][3], g.download ? "下载失败" : "上传失败");
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Causes, GivenUpTransfer, ::testing::ValuesIn(kGiveUps));

TEST_F(FileTransferServiceTest, SceneWhoseModelIsCutOffFailsAndKeepsNoPackage)
{
    holder->queueDownload("s2.scene");
    offer(1, "s2.scene", "卧室", {"s2.nvsx", "m3.mesh"}, {14, -1});
    offer(0, "m3.mesh", IFileTransferService::kHidden, {"m3.mesh"}, {14});
    std::ofstream(dir.string() + "/s2.nvsx") << "scene";
    conn.receivedCb({"s2.nvsx", 1.0f});
    EXPECT_EQ(finished, 0);
    // Cutting off the model's package fails the whole scene. The scene's own package, already
    // here, is removed unread.
    conn.dropped(0, "m3.nvsx");
    EXPECT_EQ(finished, 1) << "the scene cannot complete without its model";
    rows.tick();
    EXPECT_EQ(rows.cells()[0][3], "下载失败");
    EXPECT_FALSE(exists("s2.nvsx")) << "the scene's own package, here already, is not kept";
    EXPECT_TRUE(lib->read.empty());
    EXPECT_FALSE(conn.accept(0, "m3.nvsx", 14, 10));
}

TEST_F(FileTransferServiceTest, DescriptionList)
{
    CountingSubject subject;
    // Stale content in the list file is emptied when the list is requested.
    std::ofstream(service().descriptionListPath()) << "stale\n";
    service().downloadResources(&subject);
    service().downloadResources(&subject); // busy: nothing
    EXPECT_EQ(conn.ids(), (std::vector<int>{77}));
    EXPECT_EQ(fileText(service().descriptionListPath()), "");
    collab::s2cDownloadResourceDes list;
    list.count = 1;
    list.names = {"resourceList.txt"};
    host.deliver(list);
    // After the list arrives, message 77 goes out again with step 1.
    EXPECT_EQ(conn.last<collab::c2sDownloadResourceDes>(77)->step, 1);
    EXPECT_TRUE(conn.accept(0, "resourceList.txt", 14, 100));
    // Progress just short of 1.0 does not end the list.
    conn.receivedCb({"resourceList.txt", 0.999f});
    EXPECT_EQ(subject.updates, 0);
    conn.receivedCb({"resourceList.txt", 1.0f});
    EXPECT_EQ(subject.updates, 1);
    EXPECT_TRUE(service().descriptionListIdle());

    // A list naming nothing, or no answer in time, ends it too: idle, empty.
    service().downloadResources(&subject);
    // An empty list ends the request at once, and the subject is updated.
    host.deliver(collab::s2cDownloadResourceDes());
    EXPECT_EQ(subject.updates, 2);
    service().downloadResources(&subject);
    // 31 seconds without an answer end the request.
    now += std::chrono::seconds(31);
    service().checkTimeouts(now);
    EXPECT_EQ(subject.updates, 3);
    EXPECT_TRUE(service().descriptionListIdle());
    // Its file cut off, or the server lost: ended at once.
    service().downloadResources(&subject);
    host.deliver(list);
    conn.dropped(0, "resourceList.txt");
    EXPECT_EQ(subject.updates, 4);
    service().downloadResources(&subject);
    online = false;
    service().checkTimeouts(now);
    EXPECT_EQ(subject.updates, 5);
    EXPECT_TRUE(service().descriptionListIdle());
}

TEST_F(FileTransferServiceTest, PropertyAndExistenceReplies)
{
    std::vector<std::string> got;
    service().connectResourceExists([&](const std::string& n) { got.push_back("exists " + n); });
    service().connectResourceMissing([&](const std::string& n) { got.push_back("missing " + n); });
    service().connectModelProperty(
        [&](const collab::ModelProperty& p, int code) { got.push_back(p.resourceName + " " + std::to_string(code)); });
    // A code of 1 reports that the resource exists, while 0 and 2 both report it missing.
    for (int exists : {1, 0, 2})
        host.deliver(collab::s2cResourceExistMsg("r" + std::to_string(exists), exists));
    collab::ModelProperty p;
    p.resourceName = "m";
    // The property reply passes its code, here -1, on with the property.
    host.deliver(collab::c2sEvtModelPropertyMsg(p, -1));
    EXPECT_EQ(got, (std::vector<std::string>{"exists r1", "missing r0", "missing r2", "m -1"}));
}

TEST_F(FileTransferServiceTest, NothingIsSentWithoutAConnection)
{
    online = false;
    holder->queueUpload("s1.scene");
    service().requestResource("m1.mesh");
    CountingSubject subject;
    service().downloadResources(&subject);
    // Offline, sendEvent reports false, and no upload, request or list request is recorded.
    EXPECT_FALSE(service().sendEvent(collab::c2sResourceExistMsg("x")));
    EXPECT_TRUE(conn.sent.empty());
}
