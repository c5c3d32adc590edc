/*
 * Keeps a light map as packed row-major RGB bytes with a separate mask byte per texel. It blurs
 * under the mask and writes an RGB JPEG through libjpeg. Texels start at the default colour with
 * mask 0. setColour stores the colour and takes the mask from alpha, so blur only touches texels
 * that were written with a non-zero alpha. saveFile writes a temporary file and renames it over
 * the target, removing the temporary on any failure.
 */
#include "bake/LightMap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <stdexcept>

#include <jpeglib.h>

namespace bake {

// A negative height is taken as 0, which leaves both buffers empty; every texel starts with mask
// 0.
LightMap::LightMap(const std::string& path, unsigned int width, int height, const Ogre::ColourValue& d)
    : path_(path), width_(width), height_(height < 0 ? 0 : height), default_(d),
      colour_(static_cast<size_t>(width) * static_cast<size_t>(height_) * 3),
      mask_(static_cast<size_t>(width) * static_cast<size_t>(height_), 0)
{
    const unsigned char def[3] = {static_cast<unsigned char>(static_cast<int>(d.r)),
                                  static_cast<unsigned char>(static_cast<int>(d.g)),
                                  static_cast<unsigned char>(static_cast<int>(d.b))};
    for (size_t i = 0; i < mask_.size(); ++i)
        std::memcpy(&colour_[3 * i], def, 3);
}

unsigned char LightMap::toByte(float v)
{
    if (v <= 0)
        return 0;
    if (v >= 1)
        return 255;
    // Scaling by 256 rather than 255 still tops out at 255 below 1: 0.999 gives 255 and 0.5 gives
    // 128.
    return static_cast<unsigned char>(static_cast<int>(256.0f * v));
}

void LightMap::setColour(unsigned row, unsigned column, const Ogre::ColourValue& c)
{
    // Uses a row-major index; only the total is bounds-checked, and an index past the end is
    // ignored.
    const size_t i = column + static_cast<size_t>(width_) * row;
    if (i >= mask_.size())
        return;
    colour_[3 * i] = toByte(c.r);
    colour_[3 * i + 1] = toByte(c.g);
    colour_[3 * i + 2] = toByte(c.b);
    // Alpha becomes the mask, so writing alpha 0 leaves the texel out of blur.
    mask_[i] = toByte(c.a);
}

Ogre::ColourValue LightMap::getColour(unsigned row, unsigned column) const
{
    const size_t i = column + static_cast<size_t>(width_) * row;
    // An out-of-range read returns opaque black.
    if (i >= mask_.size())
        return Ogre::ColourValue::Black;
    return Ogre::ColourValue(colour_[3 * i] / 255.0f, colour_[3 * i + 1] / 255.0f, colour_[3 * i + 2] / 255.0f,
                             mask_[i] / 255.0f);
}

void LightMap::blur(unsigned char* data, const unsigned char* mask, int channels, int blurred, unsigned width,
                    unsigned height, float sigma)
{
    const int reach = 5;
    float weights[2 * reach + 1];
    // With sigma 1 the weights run 1, about 0.61 and about 0.14 for d = 0, 1 and 2, out to d = 5.
    // They are not normalised here, because each texel divides by the weights it actually used.
    for (int d = -reach; d <= reach; ++d)
        weights[d + reach] = std::exp(-static_cast<float>(d * d) / (2 * sigma * sigma));
    const size_t n = static_cast<size_t>(width) * height;
    // Pass 0 blurs rows from data into this copy, and pass 1 blurs columns from the copy back into
    // data.
    std::vector<unsigned char> copy(data, data + n * channels);
    // The mask moves with the data when it is one of the channels.
    auto maskAt = [&](const unsigned char* buf, size_t i) { return mask ? mask[i] : buf[i * channels + channels - 1]; };
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned char* from = pass == 0 ? data : copy.data();
        unsigned char* to = pass == 0 ? copy.data() : data;
        if (pass == 1)
            std::memcpy(to, from, 0);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const size_t self = x + static_cast<size_t>(width) * y;
                float sum[4] = {0, 0, 0, 0};
                float wsum = 0;
                for (int d = -reach; d <= reach; ++d) {
                    const long cx = pass == 0 ? static_cast<long>(x) + d : x;
                    const long cy = pass == 0 ? y : static_cast<long>(y) + d;
                    if (cx < 0 || cy < 0 || cx >= static_cast<long>(width) || cy >= static_cast<long>(height))
                        continue;
                    const size_t i = static_cast<size_t>(cx) + static_cast<size_t>(width) * static_cast<size_t>(cy);
                    // Texels with mask 0 give no weight, so unwritten texels don't darken their
                    // neighbours.
                    if (maskAt(from, i) == 0)
                        continue;
                    const float w = weights[d + reach];
                    wsum += w;
                    for (int c = 0; c < blurred; ++c)
                        sum[c] += w * from[i * channels + c];
                }
                // Every channel is first copied unchanged, so channels past `blurred` and
                // masked-off texels keep their values.
                for (int c = 0; c < channels; ++c)
                    to[self * channels + c] = from[self * channels + c];
                // Only a masked-in texel with at least one masked-in tap changes. Dividing by the
                // weights used keeps edges from dimming: with only the centre and one tap at
                // weight 0.61, the result is their weighted mean.
                if (wsum > 0 && maskAt(from, self) != 0)
                    for (int c = 0; c < blurred; ++c)
                        to[self * channels + c] = static_cast<unsigned char>(static_cast<int>(sum[c] / wsum));
            }
    }
}

void LightMap::gaussianBlur(float sigma)
{
    // Uses three colour bytes per texel, all of them blurred, while the mask stays in its own
    // array.
    blur(colour_.data(), mask_.data(), 3, 3, width_, static_cast<unsigned>(height_), sigma);
}

namespace {

// mgr must stay the first member, because libjpeg hands back a pointer to it and onJpegError casts
// that pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info)
{
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    // Jumps back to the setjmp in saveFile, which cleans up and reports the formatted message.
    std::longjmp(err->jump, 1);
}

} // namespace

bool LightMap::saveFile(std::string* error) const
{
    if (width_ == 0 || height_ <= 0) {
        if (error)
            *error = "empty image";
        return false;
    }
    // Writing to a side file and renaming leaves any existing file at path_ untouched until the
    // new one is complete.
    const std::string temp = path_ + ".part";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        if (error)
            *error = "cannot create " + temp;
        return false;
    }
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    // Reached again through the longjmp on any libjpeg error. It frees the compressor, closes and
    // deletes the partial file, and reports libjpeg's message.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        std::remove(temp.c_str());
        if (error)
            *error = err.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width_;
    info.image_height = static_cast<JDIMENSION>(height_);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows lie width_ * 3 bytes apart in colour_, one scanline per call.
        JSAMPROW row = const_cast<JSAMPROW>(&colour_[static_cast<size_t>(info.next_scanline) * width_ * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Flush and close are both checked, so a short write fails before the rename can replace the
    // target.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed || std::rename(temp.c_str(), path_.c_str()) != 0) {
        std::remove(temp.c_str());
        if (error)
            *error = "cannot write " + path_;
        return false;
    }
    return true;
}

} // namespace bake
