#pragma once
#include <cstdint>

// The 16-byte header of a package.
struct PackageHeader {
    static constexpr std::uint32_t kSize = 16;

    std::uint32_t indexOffset = kSize;

    void encode(unsigned char out[kSize]) const;
    // False when the magic is not "nvsx" followed by a zero byte.
    bool decode(const unsigned char in[kSize]);
};
