// A package is untrusted input: whatever it holds, a broken one is refused
// as a whole with the broken-file message, and neither the library nor the
// working folder changes.
#include "LibraryFixture.h"
#include "PackageBuilder.h"

#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ProgressShowModel.h"
#include "resource_library/ResourcePackage.h"

using namespace testlib;

namespace {

class HostilePackageTest : public LibraryFixture {};

// A sound group of one picture, to which each case adds its fault.
std::vector<RawEntry> goodGroup()
{
    // A marker entry (folder id -1, no body), then the picture's pixels and its compressed
    // description.
    return {{"p.jpg", -1, ""}, {"p.jpg", Pic, "pixels"}, {"p.desc", Desc, compressed("<d/>")}};
}

PackageBytes with(std::vector<RawEntry> extra)
{
    // Only the entries are set here; every other field keeps the builder's default, so each case
    // changes exactly one thing.
    PackageBytes p;
    p.entries = goodGroup();
    // Extra entries follow the sound group, so each fault sits in a later group or trails the
    // first.
    p.entries.insert(p.entries.end(), extra.begin(), extra.end());
    return p;
}

}  // namespace

TEST_F(HostilePackageTest, EveryBrokenPackageIsRefusedWithNothingWritten)
{
    writeFile("meshes/victim.mesh", "library's own");
    const std::string body = compressed("data");
    PackageBytes offsetPastEnd = with({});
    // 1 << 20 is 1048576, far past the end of a package this small.
    offsetPastEnd.indexOffset = 1 << 20;
    PackageBytes offsetShort = with({});
    // 20 points into the entry bodies instead of at the index.
    offsetShort.indexOffset = 20;
    PackageBytes unaccounted = with({});
    // Bytes between the bodies and the index that no entry accounts for.
    unaccounted.gap = "hidden bytes";
    PackageBytes countTooLarge = with({});
    // Four entries claimed where the index holds three.
    countTooLarge.count = 4;
    PackageBytes countHuge = with({});
    // A count needing an index far larger than the file.
    countHuge.count = 2000000000;
    PackageBytes badMagic = with({});
    badMagic.magic = std::string("nvsz\0\0\0\0", 8);
    PackageBytes byte4 = with({});
    // Magic bytes correct, but byte 4 is 1.
    byte4.magic = std::string("nvsx\1\0\0\0", 8);
    const std::string good = with({}).bytes();
    PackageBytes refFirst = with({});
    // A reference entry (-2) ahead of the first marker.
    refFirst.entries.insert(refFirst.entries.begin(), RawEntry{"m.mesh", -2, ""});
    PackageBytes refAsDesc;
    refAsDesc.entries = {{"p.jpg", -1, ""}, {"p.jpg", Pic, "pixels"}, {"m.mesh", -2, ""}};
    PackageBytes refAsName;
    refAsName.entries = {{"p.jpg", -1, ""}, {"m.mesh", -2, ""}, {"p.desc", Desc, compressed("<d/>")}};
    // A group with a reference and a thumbnail, later cut 3 bytes short.
    const std::string sceneCut = with({{"m.mesh", -2, ""}, {"p.png", SmallPic, "thumb"}}).bytes();

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"traversal name", with({{"../victim.mesh", Mesh, body}}).bytes()},
        {"traversal into a sibling", with({{"..", Mesh, body}}).bytes()},
        {"absolute name", with({{"/tmp/nestiva-evil", Mesh, body}}).bytes()},
        {"backslash name", with({{"..\\x", Mesh, body}}).bytes()},
        {"drive name", with({{"C:x", Mesh, body}}).bytes()},
        {"control character", with({{"a\tb", Mesh, body}}).bytes()},
        {"name of 300 bytes", with({{std::string(300, 'n'), Mesh, body}}).bytes()},
        {"unknown folder id", with({{"x", 99, body}}).bytes()},
        {"folder id 0", with({{"x", 0, body}}).bytes()},
        {"folder id -3", with({{"x", -3, ""}}).bytes()},
        {"reference with a body", with({{"m.mesh", -2, "zz"}}).bytes()},
        {"reference with a path", with({{"../m.mesh", -2, ""}}).bytes()},
        {"reference before any group", refFirst.bytes()},
        {"reference as the description", refAsDesc.bytes()},
        {"reference as the resource", refAsName.bytes()},
        {"truncated scene package", sceneCut.substr(0, sceneCut.size() - 3)},
        {"registry folder", with({{"resourceMag.txt", RegistryFolder, body}}).bytes()},
        {"registry file in the description folder", with({{"resourceMag.txt", Desc, body}}).bytes()},
        {"relation folder", with({{"relation.txt", RelationFolder, body}}).bytes()},
        {"url entry", with({{"x", Url, body}}).bytes()},
        {"package folder", with({{"x", Packages, body}}).bytes()},
        {"marker with a body", with({{"m", -1, "zz"}}).bytes()},
        {"marker at the end", with({{"last", -1, ""}}).bytes()},
        {"marker with one entry", with({{"m", -1, ""}, {"m", Mesh, body}}).bytes()},
        {"two markers in a row", with({{"m", -1, ""}, {"n", -1, ""}, {"n", Mesh, body}, {"n.d", Desc, body}}).bytes()},
        {"index offset past the end", offsetPastEnd.bytes()},
        {"index offset inside the bodies", offsetShort.bytes()},
        {"index offset beyond the bodies' sum", unaccounted.bytes()},
        {"count larger than the index", countTooLarge.bytes()},
        {"count beyond any index", countHuge.bytes()},
        {"body inflates to more", with({{"big.mesh", Mesh, compressedDeclaring("0123456789", 9)}}).bytes()},
        {"body inflates to less", with({{"big.mesh", Mesh, compressedDeclaring("0123456789", 11)}}).bytes()},
        {"body declares 2 GiB", with({{"big.mesh", Mesh, le32(0x80000000u) + compressed("x").substr(4)}}).bytes()},
        {"body not zlib", with({{"big.mesh", Mesh, le32(4) + "abcd"}}).bytes()},
        {"truncated file", good.substr(0, good.size() - 5)},
        {"header only", good.substr(0, 16)},
        {"shorter than a header", good.substr(0, 10)},
        {"wrong magic", badMagic.bytes()},
        {"byte 4 not zero", byte4.bytes()},
    };
    for (const auto& c : cases) {
        // Beside the working folder, so the snapshot sees only the library.
        const std::string pkg = root_ + ".evil" + std::to_string(&c - cases) + ".nvsx";
        writeFile(pkg, c.bytes);
        // A fresh library for each case, so nothing from one refused package carries into the
        // next.
        auto mag = openLibrary();
        const auto before = snapshot(root_);
        messages_.clear();
        ProgressShowModel progress;
        progress.reset();
        // Starts with a stale entry to show a failed read empties the list instead of leaving it.
        ResourceFileList read{{"stale", 1}};
        EXPECT_FALSE(readResourcePackage(*mag, pkg, &progress, PictureExtensionSet::getInstance(), read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
        EXPECT_TRUE(progress.hidden()) << c.what;
        // Exactly one message box with the broken-file text; lastPackageError only adds the
        // detailed reason to a failure's output.
        EXPECT_EQ(messages_, std::vector<std::string>{"文件被损坏！"}) << c.what << ": " << lastPackageError();
        EXPECT_EQ(snapshot(root_), before) << c.what;
        std::remove(pkg.c_str());
    }
    // After every case, the library's existing mesh still holds its bytes.
    EXPECT_EQ(readFile("meshes/victim.mesh"), "library's own");
}

TEST_F(HostilePackageTest, MissingPackageFailsQuietly)
{
    auto mag = openLibrary();
    ResourceFileList read;
    ProgressShowModel progress;
    progress.reset();
    // A missing package fails with no message box, unlike a broken one.
    EXPECT_FALSE(readResourcePackage(*mag, "no-such.nvsx", &progress, PictureExtensionSet::getInstance(), read));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(progress.hidden());
}

TEST_F(HostilePackageTest, FailureInTheMiddleLeavesTheLibraryAsItWas)
{
    // The second body is broken: the first must not reach the library.
    writeFile("pics/p.jpg", "old picture");
    // The second group's description declares 7 bytes for a 1-byte payload, so reading fails only
    // after the first group has been read.
    PackageBytes p = with({{"q.jpg", -1, ""}, {"q.jpg", Pic, "q"}, {"q.desc", Desc, compressedDeclaring("x", 7)}});
    const std::string pkg = root_ + ".mid.nvsx";
    writeFile(pkg, p.bytes());
    auto mag = openLibrary();
    const auto before = snapshot(root_);
    ResourceFileList read;
    // A null progress is accepted.
    EXPECT_FALSE(readResourcePackage(*mag, pkg, nullptr, PictureExtensionSet::getInstance(), read));
    // The first group's p.jpg never replaces "old picture": the read is all or nothing.
    EXPECT_EQ(snapshot(root_), before);
    std::remove(pkg.c_str());
}
