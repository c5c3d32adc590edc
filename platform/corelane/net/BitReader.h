#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yake {
namespace net {

/// Reads bits least significant first from a received payload. Reading past the
/// end throws std::out_of_range; callers that must not throw check remainingBytes().
class BitReader {
public:
    explicit BitReader(const std::vector<std::uint8_t>& payload) : data_(payload.data()), size_(payload.size()) {}
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    /// Fills the low `bits` bits of the bytes at `out` (memory order, LSB first).
    void readBits(void* out, std::size_t bits);

    /// Whole bytes not yet fetched (bits left in the current byte are not counted).
    std::size_t remainingBytes() const { return size_ - pos_; }
    std::size_t bitsRead() const { return total_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint8_t current_ = 0;
    unsigned consumed_ = 8; // bits of current_ already used; 8 fetches a new byte
    std::size_t total_ = 0;
};

} // namespace net
} // namespace yake
