// The file port's byte stream as a hostile peer may send it: frames (a length
// and its bytes) cut at arbitrary places, each frame a file packet for the
// receiving file service. No crash, no frame longer than the limit is held,
// and nothing is written outside the receiving folder.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/StreamFrames.h"

namespace {

/// Takes what the file service sends back and forgets it.
class NullConnection : public yake::net::IPacketConnection {
public:
    void setPacketHandler(PacketHandler) override {}
    void setPeerHandlers(PeerHandler, PeerHandler) override {}
    void send(yake::net::PeerId, yake::net::ChannelId, Bytes, bool) override {}
    bool waitUntilSent(int) override { return true; }
    void disconnect(yake::net::PeerId) override {}
    void stop() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzz::enterTempFolder();
        ::mkdir("files", 0700);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    // The first byte picks the cut: pieces of 1 to 256 bytes.
    const std::size_t piece = std::size_t(data[0]) + 1;
    ++data;
    --size;
    auto service = std::make_unique<yake::net::FileService>(std::make_shared<NullConnection>());
    service->setup({{14, "files"}}, nullptr, nullptr, 5);
    service->setIdleLimit(1);
    yake::net::FrameReader reader(yake::net::FileService::kMaxFilePacketBytes);
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        const bool ok = reader.feed(data + at, n, [&](yake::net::FrameReader::Bytes& frame) {
            if (frame.size() > yake::net::FileService::kMaxFilePacketBytes)
                std::abort();
            service->onPacket(1, frame);
        });
        if (reader.held() > yake::net::FileService::kMaxFilePacketBytes)
            std::abort();
        if (!ok)
            break;
    }
    service->sweepIdle();
    service->onPeerLeft(1);
    return 0;
}
