#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yake {
namespace net {

/// Writes bits least significant first into a byte vector; whole bytes go straight
/// through when the stream is byte aligned, so every field of whole bytes comes out
/// as a little-endian byte stream.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& target) : target_(target) {}

    /// Appends the low `bits` bits of the bytes at `data` (memory order, LSB first).
    void writeBits(const void* data, std::size_t bits);
    /// Appends a partly filled last byte, if any; the writer is byte aligned afterwards.
    void flush();

    std::size_t bitsWritten() const { return total_; }
    std::vector<std::uint8_t>& target() { return target_; }

private:
    std::vector<std::uint8_t>& target_;
    std::uint8_t current_ = 0;
    unsigned used_ = 0; // bits used in current_, 0..8
    std::size_t total_ = 0;
};

} // namespace net
} // namespace yake
