#pragma once

#include <OgreColourValue.h>

#include <string>
#include <vector>

namespace bake {

/// A grey light map in memory: RGB bytes per texel plus a mask byte, saved
/// once as a JPEG.
class LightMap {
public:
    LightMap(const std::string& path, unsigned int width, int height, const Ogre::ColourValue& defaultColour);
    LightMap(const LightMap&) = delete;
    LightMap& operator=(const LightMap&) = delete;

    /// v <= 0 -> 0, v >= 1 -> 255, else trunc(256 v).
    static unsigned char toByte(float v);
    /// Masked Gaussian blur over `channels` bytes per texel, the last one the mask
    /// when `maskInline`; rows into a copy, then columns back.
    static void blur(unsigned char* data, const unsigned char* mask, int channels, int blurred, unsigned width,
                     unsigned height, float sigma);

    void setColour(unsigned row, unsigned column, const Ogre::ColourValue& colour);
    Ogre::ColourValue getColour(unsigned row, unsigned column) const;
    void gaussianBlur(float sigma);
    /// Writes the JPEG (quality 90) through a temporary file; false on failure.
    bool saveFile(std::string* error = nullptr) const;

    const std::string& path() const { return path_; }
    unsigned width() const { return width_; }
    int height() const { return height_; }
    std::vector<unsigned char>& colourBytes() { return colour_; }
    std::vector<unsigned char>& maskBytes() { return mask_; }

private:
    std::string path_;
    unsigned width_;
    int height_;
    Ogre::ColourValue default_;
    std::vector<unsigned char> colour_;
    std::vector<unsigned char> mask_;
};

} // namespace bake
