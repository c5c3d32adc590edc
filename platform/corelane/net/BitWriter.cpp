/*
 * Packs bits LSB first into the caller's vector, holding a partial byte in current_ until eight
 * bits fill it or flush() appends it zero padded.
 */
#include "platform/corelane/net/BitWriter.h"

namespace yake {
namespace net {

void BitWriter::writeBits(const void* data, std::size_t bits)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    total_ += bits;
    // When unaligned, whole bytes also go bit by bit: with used_ at 3, writing 0xFF fills
    // current_'s top five bits, pushes it, and leaves three bits pending.
    if (used_ == 0) {
        std::size_t whole = bits / 8;
        target_.insert(target_.end(), bytes, bytes + whole);
        bytes += whole;
        bits -= whole * 8;
    }
    for (std::size_t i = 0; i < bits; ++i) {
        unsigned bit = (bytes[i / 8] >> (i % 8)) & 1u;
        current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) {
            target_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
}

void BitWriter::flush()
{
    if (used_ != 0) {
        target_.push_back(current_);
        current_ = 0;
        used_ = 0;
    }
}

} // namespace net
} // namespace yake
