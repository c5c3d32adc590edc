#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yake {
namespace net {

/// Packets over a byte stream: each is a frame of its length (uint32,
/// little-endian) followed by its bytes.
class FrameReader {
public:
    using Bytes = std::vector<std::uint8_t>;

    /// Frames longer than `maxFrameBytes` are refused before anything is
    /// allocated for them.
    explicit FrameReader(std::size_t maxFrameBytes) : max_(maxFrameBytes) {}

    /// Takes the next `n` bytes of the stream; `onFrame(Bytes&)` runs for each
    /// frame completed. False once a frame is announced longer than the limit
    /// (the stream cannot be read further; nothing of that frame is kept).
    template <class OnFrame>
    bool feed(const std::uint8_t* data, std::size_t n, OnFrame&& onFrame)
    {
        while (n > 0 && !failed_) {
            if (headerHave_ < 4) {
                header_[headerHave_++] = *data++;
                --n;
                if (headerHave_ < 4)
                    continue;
                const std::uint32_t length = std::uint32_t(header_[0]) | std::uint32_t(header_[1]) << 8 |
                                             std::uint32_t(header_[2]) << 16 | std::uint32_t(header_[3]) << 24;
                if (length > max_) {
                    failed_ = true;
                    announced_ = length;
                    return false;
                }
                frame_.clear();
                frame_.reserve(length);
                want_ = length;
                if (want_ == 0) {
                    headerHave_ = 0;
                    Bytes none;
                    onFrame(none);
                    continue;
                }
            }
            const std::size_t take = want_ - frame_.size() < n ? want_ - frame_.size() : n;
            frame_.insert(frame_.end(), data, data + take);
            data += take;
            n -= take;
            if (frame_.size() == want_) {
                headerHave_ = 0;
                Bytes done;
                done.swap(frame_);
                onFrame(done);
            }
        }
        return !failed_;
    }

    /// The length of the refused frame (after feed returned false).
    std::size_t refusedLength() const { return announced_; }
    /// Bytes of an unfinished frame held now (at most the limit).
    std::size_t held() const { return frame_.size(); }

    /// The four bytes that precede a frame of `length` bytes.
    static void header(std::size_t length, std::uint8_t out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(length >> (8 * i));
    }

private:
    std::size_t max_;
    std::uint8_t header_[4] = {};
    std::size_t headerHave_ = 0;
    std::size_t want_ = 0;
    std::size_t announced_ = 0;
    bool failed_ = false;
    Bytes frame_;
};

} // namespace net
} // namespace yake
