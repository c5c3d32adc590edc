#pragma once
// The 256-entry DXF colour index palette.

#include <cstdint>

namespace VorIRI {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

class ColourPalette {
public:
    // The entry of a colour index; indices outside 0..255 give entry 5.
    static Rgb colour(int index);
    // The entry packed as red in the lowest byte, then green, then blue.
    static std::uint32_t packed(int index);
};

} // namespace VorIRI
