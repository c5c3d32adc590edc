#pragma once

#include <OgreColourValue.h>

namespace bake {

/// A texel's tone-mapped colour and its obscurance ratio, kept for rewrites.
struct ColorThunk {
    Ogre::ColourValue colour = Ogre::ColourValue::Black;
    float ratio = 1.0f;
};

} // namespace bake
