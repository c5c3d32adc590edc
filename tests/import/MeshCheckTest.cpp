// Meshes are checked before the engine reads them: every form the engine
// writes passes, and damaged files are refused here instead of aborting,
// crashing or exhausting memory inside the engine. Whatever still trips the
// engine is read in a bounded child process.
#include "import/BoundedRun.h"
#include "import/MeshCheck.h"
#include "import/MeshFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Reda::MeshCheck;
using Reda::MeshFile;

namespace {

const std::string kData = std::string(NESTIVA_TEST_DATA) + "/import/";

std::string stool()
{
    return readWholeFile(kData + "stool.mesh");
}

// Where stool.mesh holds what the cases spoil (checked by the first test).
constexpr std::size_t kMeshLength = 28;      // u32, the mesh chunk's length
constexpr std::size_t kIndexCount = 45;      // u32, the first submesh's index count
constexpr std::size_t kVertexCount = 68;     // u32, the first submesh's vertex count
constexpr std::size_t kElementType = 86;     // u16, the first vertex element's type
constexpr std::size_t kElementLength = 80;   // u32, the first vertex element chunk's length
constexpr std::size_t kBounds = 530;         // 7 floats: minimum, maximum, radius

template <typename T>
std::string with(std::string bytes, std::size_t at, T value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
}

template <typename T>
T at(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

bool passes(const std::string& bytes, std::string& why)
{
    return MeshCheck::check(bytes.data(), bytes.size(), why);
}

} // namespace

TEST(MeshCheck, EveryFormTheEngineWritesPasses)
{
    const std::string s = stool();
    ASSERT_EQ(0x3000, at<std::uint16_t>(s, kMeshLength - 2));
    ASSERT_EQ(6u, at<std::uint32_t>(s, kIndexCount));
    ASSERT_EQ(4u, at<std::uint32_t>(s, kVertexCount));
    ASSERT_EQ(0x5110, at<std::uint16_t>(s, kElementLength - 2));
    ASSERT_EQ(0x9000, at<std::uint16_t>(s, kBounds - 6));

    // Levels of detail, edge lists, tangents, shared geometry with poses and
    // animations, big-endian and the older versions the engine still reads.
    std::vector<std::string> files = {kData + "stool.mesh"};
    for (const auto& e : fs::directory_iterator(kData + "meshes"))
        files.push_back(e.path().string());
    ASSERT_GE(files.size(), 10u);
    for (const std::string& f : files) {
        std::vector<std::string> names;
        std::string why;
        EXPECT_TRUE(MeshFile::readMaterialNamesFrom(readWholeFile(f), names, why, false)) << f << ": " << why;
        EXPECT_EQ((std::vector<std::string>{"Seat", "Frame"}), names) << f;
    }
}

TEST(MeshCheck, DamagedMeshesAreRefusedBeforeTheEngineSeesThem)
{
    const std::string s = stool();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"text", "material Seat { }"},
        {"bounds not a box", with(s, kBounds, 5.0f)},                // minimum x above maximum x
        {"bounds not finite", with(s, kBounds + 4, nan)},
        {"bounds infinite", with(s, kBounds + 16, inf)},
        {"negative radius", with(s, kBounds + 24, -1.0f)},
        {"vertex count past the file", with(s, kVertexCount, std::uint32_t(0x7FFFFFFF))},
        {"index count past the chunk", with(s, kIndexCount, std::uint32_t(0x40000000))},
        {"mesh chunk past the file", with(s, kMeshLength, std::uint32_t(100000))},
        {"mesh chunk shorter than the file", with(s, kMeshLength, std::uint32_t(500))},
        {"element longer than its content", with(s, kElementLength, std::uint32_t(22))},
        {"unknown element type", with(s, kElementType, std::uint16_t(200))},
        {"data after the mesh", s + std::string(12, '\0')},
        {"unknown version", with(s, 20, 'X')},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(passes(c.bytes, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        // And through the reader, in this process: refused, not aborted.
        std::vector<std::string> names;
        EXPECT_FALSE(MeshFile::readMaterialNamesFrom(c.bytes, names, why, false)) << c.name;
    }
}

TEST(MeshCheck, EveryCutOfAMeshIsRefused)
{
    for (const std::string& f : {kData + "stool.mesh", kData + "meshes/shared.mesh", kData + "meshes/lod.mesh"}) {
        const std::string s = readWholeFile(f);
        for (std::size_t n = 0; n < s.size(); ++n) {
            std::string why;
            EXPECT_FALSE(passes(s.substr(0, n), why)) << f << " cut at " << n;
        }
    }
}

TEST(MeshCheck, FilesThatTrippedTheEngineAreRefused)
{
    // Found by fuzzing the reader; each one crashed, leaked or exhausted
    // memory inside the engine before the check knew its fault (a NUL byte
    // in a name made the engine read on past the line end).
    int files = 0;
    for (const auto& e : fs::directory_iterator(kData + "bad_meshes")) {
        ++files;
        std::vector<std::string> names;
        std::string why;
        const std::string bytes = readWholeFile(e.path().string());
        // The check itself refuses them: the scene's road reads without a child.
        EXPECT_FALSE(MeshCheck::check(bytes.data(), bytes.size(), why)) << e.path();
        EXPECT_FALSE(MeshFile::readMaterialNamesFrom(bytes, names, why, false)) << e.path();
    }
    EXPECT_GE(files, 5);
}

TEST(MeshCheck, TheEngineReadsInABoundedChild)
{
    std::string why;
    EXPECT_TRUE(Reda::BoundedRun::inChild([](std::string&) { return true; }, 5, why)) << why;

    EXPECT_FALSE(Reda::BoundedRun::inChild(
        [](std::string& reason) {
            reason = "not a mesh";
            return false;
        },
        5, why));
    EXPECT_EQ("not a mesh", why);

    EXPECT_FALSE(Reda::BoundedRun::inChild([](std::string&) -> bool { std::abort(); }, 5, why));
    EXPECT_EQ("crashed", why);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Reda::BoundedRun::inChild(
        [](std::string&) {
            for (;;)
                ::pause();
            return true;
        },
        1, why));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ("took longer than 1 s", why);

    // A crash handler of the parent (a crash reporter, a fuzzer's) does not
    // take the child's death for its own.
    static std::string handledMark;
    TempFolder folder;
    handledMark = folder.file("handled");
    struct sigaction handler {}, previous {};
    handler.sa_handler = [](int) {
        ::close(::open(handledMark.c_str(), O_CREAT | O_WRONLY, 0600));
        _exit(3);
    };
    ::sigaction(SIGABRT, &handler, &previous);
    EXPECT_FALSE(Reda::BoundedRun::inChild([](std::string&) -> bool { std::abort(); }, 5, why));
    ::sigaction(SIGABRT, &previous, nullptr);
    EXPECT_EQ("crashed", why);
    EXPECT_FALSE(std::filesystem::exists(handledMark));

    // A sound mesh read the import's way, through the child.
    std::vector<std::string> names;
    EXPECT_TRUE(MeshFile::readMaterialNamesFrom(stool(), names, why, true)) << why;
    EXPECT_EQ(2u, names.size());
}
