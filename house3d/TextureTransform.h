#pragma once

namespace HOUSE3D {

/// How a surface's texture repeats, turns and shifts across its extent.
struct TextureTransform {
    float uRepeat = 1.0f;
    float vRepeat = 1.0f;
    float rotation = 0.0f; ///< degrees, about the surface's centre
    float uOffset = 0.0f;  ///< fraction of the extent, before the repeat
    float vOffset = 0.0f;
};

} // namespace HOUSE3D
