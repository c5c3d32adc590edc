// The file-transfer and property messages written out by hand in their wire
// order: client and server share these classes, so a loopback test could not
// catch a wrong field order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "collab/PropertyMessages.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "collab/TransferCatalogue.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Packs an event, expects pack to succeed, and returns the flushed bytes.
Bytes packed(const yake::net::NetEvent& e)
{
    Bytes out;
    yake::net::BitWriter w(out);
    EXPECT_TRUE(e.pack(w));
    w.flush();
    return out;
}

// A chainable byte builder. i writes four bytes lowest first, f writes a float's bit pattern, s
// writes a length and the raw bytes, and .b yields the result.
struct B {
    Bytes b;
    B& i(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return *this;
    }
    B& f(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i(static_cast<std::int32_t>(u));
    }
    B& s(const std::string& t)
    {
        i(static_cast<std::int32_t>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
        return *this;
    }
};

// Decodes a packet of id + payload through a connection with the catalogue.
std::shared_ptr<yake::net::NetEvent> decoded(yake::net::NetEvent::id_type id, const Bytes& payload)
{
    // The connection only decodes ids that the transfer catalogue registered. The packet is a
    // single id byte followed by the payload, and a refused packet gives an empty pointer.
    yake::net::NetEventConnection c;
    collab::registerTransferCatalogue(c);
    Bytes packet(payload.size() + 1);
    packet[0] = id;
    std::copy(payload.begin(), payload.end(), packet.begin() + 1);
    return c.decode(packet);
}

} // namespace

TEST(TransferMessages, EveryMessageInWireOrder)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<yake::net::NetEvent>()> make;
        Bytes expected;
    };
    // Each case builds a fresh message and gives the exact bytes it must write. It then also
    // decodes those bytes through the catalogue.
    std::vector<Case> cases;
    cases.push_back({"70", [] {
                         auto m = std::make_unique<collab::c2sSendFileRequestMsg>();
                         m->type = 2;
                         m->names = {"s1.scene", "m1.mesh"};
                         m->folderIds = {9, -1};
                         return m;
                     },
                     B().i(1).i(2).i(2).s("s1.scene").s("m1.mesh").i(9).i(-1).b});
    cases.push_back({"71", [] {
                         auto m = std::make_unique<collab::s2cSendFileResponseMsg>();
                         m->requestName = "r";
                         m->wanted = {"a", "bc"};
                         return m;
                     },
                     B().s("r").i(2).s("a").s("bc").b});
    cases.push_back({"72", [] {
                         auto m = std::make_unique<collab::c2sSendFileCommandMsg>();
                         m->text = "t";
                         m->value = 5;
                         m->names = {"x"};
                         return m;
                     },
                     B().s("t").i(5).i(1).s("x").b});
    cases.push_back({"73", [] { return std::make_unique<collab::s2cSendFileCommandResponseMsg>("req"); },
                     B().s("req").b});
    cases.push_back({"74", [] { return std::make_unique<collab::c2sUploadFileRequestMsg>("m.mesh"); },
                     B().s("m.mesh").b});
    cases.push_back({"75", [] {
                         auto m = std::make_unique<collab::s2cUploadFileResourceMsg>();
                         m->kind = 1;
                         m->requestName = "s";
                         m->displayText = "HideNetTransferFile";
                         m->names = {"s.nvsx", "m"};
                         m->folderIds = {12, -1};
                         return m;
                     },
                     B().i(1).s("s").s("HideNetTransferFile").i(2).s("s.nvsx").s("m").i(12).i(-1).b});
    cases.push_back({"76", [] {
                         auto m = std::make_unique<collab::c2sUploadCommanMsg>();
                         m->kind = 0;
                         m->requestName = "r";
                         m->wanted = {"r.nvsx"};
                         return m;
                     },
                     B().i(0).s("r").i(0).i(1).s("r.nvsx").b});
    cases.push_back({"77", [] { return std::make_unique<collab::c2sDownloadResourceDes>(1); }, B().i(1).b});
    cases.push_back({"78", [] {
                         auto m = std::make_unique<collab::s2cDownloadResourceDes>();
                         m->count = 1;
                         m->names = {"resourceList.txt"};
                         return m;
                     },
                     B().i(1).i(1).s("resourceList.txt").b});
    cases.push_back({"97", [] { return std::make_unique<collab::c2sResourceExistMsg>("n"); }, B().s("n").b});
    cases.push_back({"98", [] { return std::make_unique<collab::s2cResourceExistMsg>("n", 1); },
                     B().s("n").i(1).b});
    cases.push_back({"102", [] { return std::make_unique<collab::c2sEvtPropertyQueryMsg>("q"); }, B().s("q").b});
    cases.push_back({"96", [] {
                         collab::ModelProperty p;
                         p.resourceName = "a";
                         p.caption = "b";
                         p.category = 3;
                         p.folder = 4;
                         p.launchDate = "c";
                         p.reserved1 = 6;
                         p.location1 = "d";
                         p.location2 = "e";
                         p.location3 = "f";
                         p.locationDetail = "g";
                         p.price = 11.5f;
                         p.modelNumber = "h";
                         p.packing = "i";
                         p.brand = "j";
                         p.reserved2 = 15;
                         p.reserved3 = 16;
                         p.details = "k";
                         p.reservedText = "l";
                         return std::make_unique<collab::c2sEvtModelPropertyMsg>(p);
                     },
                     B().i(0).s("a").s("b").i(3).i(4).s("c").i(6).s("d").s("e").s("f").s("g").f(11.5f).s("h")
                         .s("i").s("j").i(15).i(16).s("个").s("k").s("l").b});
    cases.push_back({"99", [] {
                         collab::WallPaperProperty p;
                         p.resourceName = "a";
                         p.caption = "b";
                         p.category = 3;
                         p.folder = 4;
                         p.launchDate = "c";
                         p.reserved1 = 6;
                         p.location1 = "d";
                         p.location2 = "e";
                         p.location3 = "f";
                         p.locationDetail = "g";
                         p.price = 12.5f;
                         p.modelNumber = "h";
                         p.packing = "i";
                         p.brand = "j";
                         p.reserved2 = 15;
                         p.reserved3 = 16;
                         p.details = "k";
                         return std::make_unique<collab::c2sEvtWallpaperPropertyMsg>(p);
                     },
                     B().i(0).s("a").s("b").i(3).i(4).s("c").i(6).s("d").s("e").s("f").s("g").s("h").s("a")
                         .i(15).s("i").s("j").i(16).s("个").s("k").b});
    cases.push_back({"100", [] {
                         collab::HouseProperty p;
                         p.resourceName = "a";
                         p.caption = "b";
                         p.location1 = "L1";
                         p.location2 = "L2";
                         p.location3 = "L3";
                         p.locationDetail = "g";
                         p.estateName = "h";
                         p.usableArea = 9.5f;
                         p.buildingArea = 10.5f;
                         p.orientation = "o";
                         p.price = 12.5f;
                         p.reserved1 = 13;
                         p.details = "d";
                         p.reserved2 = 16;
                         return std::make_unique<collab::c2sEvtHousePropertyMsg>(p);
                     },
                     B().i(0).s("a").s("b").s("其它").i(16).s("L2").s("L1").s("L3").s("g").s("h").f(9.5f)
                         .f(10.5f).s("o").f(12.5f).i(13).s("d").s("2dhouse").b});
    // A default-built scene message writes "其它" into four strings, with every other field empty or
    // zero.
    cases.push_back({"101 default", [] { return std::make_unique<collab::c2sEvtScenePropertyMsg>(); },
                     B().i(0).s("").s("").s("其它").s("其它").s("其它").s("其它").s("").s("").s("").s("").s("").s("")
                         .f(0).f(0).f(0).s("").b});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto msg = c.make();
        EXPECT_EQ(packed(*msg), c.expected);
        // Read back through the catalogue's factory, then written again: same bytes.
        auto back = decoded(msg->id(), c.expected);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id(), msg->id());
        // Writing the decoded event again must give back identical bytes, so every field the
        // reader fills is one the writer writes.
        EXPECT_EQ(packed(*back), c.expected);
        // Every truncation is refused.
        for (std::size_t cut = 0; cut < c.expected.size(); cut += 3)
            EXPECT_FALSE(decoded(msg->id(), Bytes(c.expected.begin(), c.expected.begin() + cut))) << cut;
    }
}

// The wallpaper bytes carry no price, so 12.5 comes back as 0 while the name and caption survive.
TEST(TransferMessages, PictureRecordLosesItsPriceOnTheWire)
{
    collab::WallPaperProperty p;
    p.resourceName = "pic.jpg";
    p.caption = "木纹";
    p.price = 12.5f;
    collab::c2sEvtWallpaperPropertyMsg sent(p);
    auto back = decoded(99, packed(sent));
    ASSERT_TRUE(back);
    auto& got = static_cast<collab::c2sEvtWallpaperPropertyMsg&>(*back).record;
    EXPECT_EQ(got.price, 0.0f);
    EXPECT_EQ(got.resourceName, "pic.jpg");
    EXPECT_EQ(got.caption, "木纹");
}

TEST(TransferMessages, HouseRecordRoundTripsWhole)
{
    collab::HouseProperty p;
    p.resourceName = "h.plan";
    p.caption = "c";
    p.houseType = "三室";
    p.location1 = "1";
    p.location2 = "2";
    p.location3 = "3";
    p.locationDetail = "4";
    p.estateName = "5";
    p.usableArea = 80.25f;
    p.buildingArea = 99.5f;
    p.orientation = "南";
    p.price = 1.5f;
    p.reserved1 = 7;
    p.details = "d";
    p.typeTag = "t";
    p.reserved2 = 8;
    // The second constructor argument is the code, which is the leading int that defaults to 0 in
    // the table. Equality also compares the location fields.
    collab::c2sEvtHousePropertyMsg sent(p, 1);
    auto back = decoded(100, packed(sent));
    ASSERT_TRUE(back);
    auto& got = static_cast<collab::c2sEvtHousePropertyMsg&>(*back);
    EXPECT_EQ(got.code, 1);
    EXPECT_TRUE(got.record == p);
    collab::HouseProperty other = p;
    other.location1 = "x";
    EXPECT_FALSE(other == p);
}

TEST(TransferMessages, FolderIdsMustMatchTheNames)
{
    collab::c2sSendFileRequestMsg m;
    m.names = {"a", "b"};
    m.folderIds = {1};
    Bytes out;
    yake::net::BitWriter w(out);
    // Two names with one folder id makes pack fail.
    EXPECT_FALSE(m.pack(w));
    // A name count larger than the payload is refused before storage is made.
    EXPECT_FALSE(decoded(75, B().i(0).s("r").s("d").i(0x7fffffff).b));
}
