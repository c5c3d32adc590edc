// Frames over a byte stream: whatever the cuts, the same packets come out; a
// frame announced longer than the limit stops the reader before anything of
// it is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/corelane/net/StreamFrames.h"

using yake::net::FrameReader;

namespace {

std::string framed(const std::vector<std::string>& packets)
{
    std::string out;
    for (const auto& p : packets) {
        std::uint8_t h[4];
        FrameReader::header(p.size(), h);
        out.append(reinterpret_cast<const char*>(h), 4);
        out += p;
    }
    return out;
}

std::vector<std::string> read(FrameReader& r, const std::string& stream, std::size_t piece, bool* ok = nullptr)
{
    std::vector<std::string> out;
    bool good = true;
    for (std::size_t at = 0; at < stream.size() && good; at += piece) {
        const std::size_t n = std::min(piece, stream.size() - at);
        good = r.feed(reinterpret_cast<const std::uint8_t*>(stream.data() + at), n,
                      [&](FrameReader::Bytes& f) { out.emplace_back(f.begin(), f.end()); });
    }
    if (ok)
        *ok = good;
    return out;
}

} // namespace

TEST(StreamFrames, PacketsComeOutWholeWhateverTheCuts)
{
    const std::vector<std::string> packets{"abc", "", std::string(70000, 'x'), "z"};
    const std::string stream = framed(packets);
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(5), std::size_t(4096),
                              stream.size()}) {
        FrameReader r(70000);
        EXPECT_EQ(read(r, stream, piece), packets) << "pieces of " << piece;
        EXPECT_EQ(r.held(), 0u);
    }
}

TEST(StreamFrames, AFrameOverTheLimitStopsTheReaderBeforeItIsKept)
{
    FrameReader r(100);
    bool ok = true;
    const std::string stream = framed({"fine", std::string(101, 'y'), "never"});
    EXPECT_EQ(read(r, stream, 7, &ok), (std::vector<std::string>{"fine"}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.refusedLength(), 101u);
    EXPECT_EQ(r.held(), 0u);
    // A length near 4 GiB is refused the same way, nothing allocated for it.
    FrameReader big(1 << 16);
    const std::uint8_t huge[] = {0xff, 0xff, 0xff, 0xff, 1, 2, 3};
    EXPECT_FALSE(big.feed(huge, sizeof huge, [](FrameReader::Bytes&) { ADD_FAILURE(); }));
    EXPECT_EQ(big.held(), 0u);
}
