/*
 * Pulls bits LSB first out of a borrowed byte buffer, copying whole bytes straight across when no
 * fetched bits are pending and otherwise taking one bit at a time.
 */
#include "platform/corelane/net/BitReader.h"

#include <cstring>
#include <stdexcept>

namespace yake {
namespace net {

void BitReader::readBits(void* out, std::size_t bits)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    // Aligned reads take the fast path: reading 12 bits copies one byte, then the loop takes the
    // low 4 bits of the next byte and leaves consumed_ at 4.
    if (consumed_ == 8 && bits >= 8) {
        std::size_t whole = bits / 8;
        if (whole > size_ - pos_)
            throw std::out_of_range("BitReader: read past the end of the payload");
        std::memcpy(bytes, data_ + pos_, whole);
        pos_ += whole;
        total_ += whole * 8;
        bytes += whole;
        bits -= whole * 8;
    }
    for (std::size_t i = 0; i < bits; ++i) {
        if (consumed_ == 8) {
            if (pos_ >= size_)
                throw std::out_of_range("BitReader: read past the end of the payload");
            current_ = data_[pos_++];
            consumed_ = 0;
        }
        unsigned bit = (current_ >> consumed_) & 1u;
        ++consumed_;
        // Each output byte is zeroed at its first bit, so the unused high bits of a last partial
        // byte read as 0.
        if (i % 8 == 0)
            bytes[i / 8] = 0;
        bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (bit << (i % 8)));
        ++total_;
    }
}

} // namespace net
} // namespace yake
