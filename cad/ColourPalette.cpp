/*
 * Builds the 256-entry colour table once, on first use, and serves lookups from it. Entries 10 to
 * 249 are computed from 24 hues 15 degrees apart, with five brightness levels each, and the
 * remaining entries are fixed values. Indices outside the table fall back to entry 5.
 */
#include "cad/ColourPalette.h"

#include <array>
#include <cmath>

namespace VorIRI {

namespace {

// Hue components (0..1) of a fully saturated colour at hue h degrees.
void hueComponents(double h, double c[3])
{
    // Example: h = 75 gives sector 1.25 and f = 0.25, so case 1 yields (0.75, 1, 0).
    const double sector = h / 60.0;
    const double f = sector - std::floor(sector);
    switch (static_cast<int>(sector) % 6) {
    case 0: c[0] = 1; c[1] = f; c[2] = 0; break;
    case 1: c[0] = 1 - f; c[1] = 1; c[2] = 0; break;
    case 2: c[0] = 0; c[1] = 1; c[2] = f; break;
    case 3: c[0] = 0; c[1] = 1 - f; c[2] = 1; break;
    case 4: c[0] = f; c[1] = 0; c[2] = 1; break;
    default: c[0] = 1; c[1] = 0; c[2] = 1 - f; break;
    }
}

std::array<Rgb, 256> buildPalette()
{
    std::array<Rgb, 256> p{};
    const Rgb yellow{255, 255, 0};
    p[0] = p[2] = p[7] = p[255] = yellow;
    p[1] = {255, 0, 0};
    p[3] = {0, 255, 0};
    p[4] = {0, 255, 255};
    p[5] = {0, 0, 255};
    p[6] = {255, 0, 255};
    p[8] = {128, 128, 128};
    p[9] = {192, 192, 192};
    const double levels[5] = {255, 204, 153, 127, 76};
    // Each hue fills ten entries: for each level, an even entry scales the hue and an odd entry
    // scales a paler mix halfway towards white.
    for (int g = 0; g < 24; ++g) {
        double c[3];
        hueComponents(g * 15.0, c);
        for (int l = 0; l < 5; ++l) {
            Rgb even, odd;
            std::uint8_t* e[3] = {&even.r, &even.g, &even.b};
            std::uint8_t* o[3] = {&odd.r, &odd.g, &odd.b};
            for (int k = 0; k < 3; ++k) {
                *e[k] = static_cast<std::uint8_t>(std::trunc(levels[l] * c[k]));
                *o[k] = static_cast<std::uint8_t>(std::trunc(levels[l] * (0.5 + 0.5 * c[k])));
            }
            // Example: hue 0 at level 255 gives p[10] = (255, 0, 0) and p[11] = (255, 127, 127),
            // because 127.5 is truncated.
            p[10 + g * 10 + l * 2] = even;
            p[11 + g * 10 + l * 2] = odd;
        }
    }
    // Set after the loop, so this fixed value replaces the computed one.
    p[101] = {127, 255, 129};
    const std::uint8_t greys[5] = {51, 91, 132, 173, 214};
    for (int i = 0; i < 5; ++i)
        p[250 + i] = {greys[i], greys[i], greys[i]};
    return p;
}

const std::array<Rgb, 256>& palette()
{
    // Built on the first call; C++ initialises a function-local static once, even when several
    // threads call at the same time.
    static const std::array<Rgb, 256> instance = buildPalette();
    return instance;
}

} // namespace

Rgb ColourPalette::colour(int index)
{
    return palette()[index >= 0 && index <= 255 ? index : 5];
}

std::uint32_t ColourPalette::packed(int index)
{
    const Rgb c = colour(index);
    // Example: index 1 packs to 0x0000FF, with red in the lowest byte.
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) | (static_cast<std::uint32_t>(c.b) << 16);
}

} // namespace VorIRI
