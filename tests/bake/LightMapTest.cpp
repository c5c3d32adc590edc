// Byte conversion, gutter fill, masked blur and the JPEG file.
#include "bake/ColorThunk.h"
#include "bake/LightMap.h"
#include "bake/Lumivane.h"
#include "bake/SubSurface.h"

#include "tests/bake/BakeTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

namespace {

// Width, height, components and the pixels of a JPEG file; width 0 when unreadable.
struct Decoded {
    // A width of 0 marks a file that could not be opened.
    unsigned width = 0, height = 0;
    int components = 0;
    std::vector<unsigned char> pixels;
};

Decoded decode(const std::string& path)
{
    Decoded d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return d;
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    d.width = info.output_width;
    d.height = info.output_height;
    d.components = info.output_components;
    // The buffer holds width x height x components bytes, for example 64 x 32 x 3 = 6144 for the
    // grey file.
    d.pixels.resize(static_cast<size_t>(d.width) * d.height * static_cast<size_t>(d.components));
    // Reads one scanline per call straight into its row of the packed buffer; output_scanline
    // advances after each read, which ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &d.pixels[static_cast<size_t>(info.output_scanline) * d.width * static_cast<size_t>(d.components)];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return d;
}

} // namespace

TEST(BakeLightMap, ChannelBytes)
{
    // Values are clamped to [0, 1], scaled by 255 and rounded: 0.2 gives 51, 0.5 gives 127.5 and
    // so 128, and 0.999 gives 254.7 and so 255.
    struct Case {
        float v;
        int byte;
    } cases[] = {{-0.5f, 0}, {0, 0}, {0.2f, 51}, {0.5f, 128}, {0.999f, 255}, {1.0f, 255}, {3, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(bake::LightMap::toByte(c.v), c.byte) << c.v;
}

TEST(BakeLightMap, TwoGutterPassesFillATwoTexelRing)
{
    const unsigned w = 9, h = 9;
    std::vector<bake::ColorThunk> colours(w * h);
    std::vector<int> states(w * h, 0);
    // Index of texel (4, 4), the middle of the 9 x 9 grid.
    const size_t centre = 4 * w + 4;
    colours[centre].colour = Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1);
    colours[centre].ratio = 0.25f;
    // A nonzero state marks the seed; every other texel starts at 0.
    states[centre] = 2;
    bake::SubSurface::correctBias(colours, states, 2, w, h);
    for (unsigned i = 0; i < h; ++i)
        for (unsigned j = 0; j < w; ++j) {
            // The ring is the larger of the row and column distances, so each pass spreads one
            // texel outward, diagonals included.
            const int ring = std::max(std::abs(static_cast<int>(i) - 4), std::abs(static_cast<int>(j) - 4));
            const size_t k = i * w + j;
            if (ring <= 2) {
                EXPECT_GT(states[k], 0) << i << "," << j;
                EXPECT_FLOAT_EQ(colours[k].colour.r, 0.5f);
                EXPECT_FLOAT_EQ(colours[k].ratio, 0.25f);
            } else {
                EXPECT_EQ(states[k], 0) << i << "," << j;
                EXPECT_EQ(colours[k].colour, Ogre::ColourValue::Black);
            }
        }
    // Filled texels carry the accumulation's alpha: (1 + count) / count.
    EXPECT_FLOAT_EQ(colours[centre - 1].colour.a, 2.0f);
}

TEST(BakeLightMap, BlurAveragesMaskedTexelsOnly)
{
    // A 12 x 1 map: the left half is opaque grey and the right half is white with alpha 0.
    bake::LightMap map("unused.jpg", 12, 1, Ogre::ColourValue::Black);
    for (unsigned x = 0; x < 12; ++x)
        map.setColour(0, x, x < 6 ? Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1) : Ogre::ColourValue(1, 1, 1, 0));
    // The left texels next to x = 6 would brighten if the white, unmasked texels entered their
    // average.
    map.gaussianBlur(3);
    for (unsigned x = 0; x < 6; ++x)
        EXPECT_EQ(map.colourBytes()[3 * x], 128) << "masked neighbours only: a flat area stays flat";
    for (unsigned x = 6; x < 12; ++x)
        EXPECT_EQ(map.colourBytes()[3 * x], 255) << "unmasked texels are copied";
}

TEST(BakeLightMap, SavedFileIsAGreyJpegOfItsSize)
{
    const std::string path = bake_test::freshFolder("jpeg") + "grey.jpg";
    bake::LightMap map(path, 64, 32, Ogre::ColourValue::Black);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            // The grey ramps from 0 to 63/64 from left to right; texel 32 is 0.5, which gives a
            // byte of about 128.
            const float g = static_cast<float>(x) / 64.0f;
            map.setColour(y, x, Ogre::ColourValue(g, g, g, 1));
        }
    ASSERT_TRUE(map.saveFile());
    const Decoded d = decode(path);
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 32u);
    ASSERT_EQ(d.components, 3);
    for (size_t i = 0; i < d.pixels.size(); i += 3) {
        // Channels equal within 2 show the grey stayed grey through JPEG's colour conversion.
        EXPECT_NEAR(d.pixels[i], d.pixels[i + 1], 2);
        EXPECT_NEAR(d.pixels[i], d.pixels[i + 2], 2);
    }
    // Red byte of row 0, column 32, with 4 of slack for JPEG loss.
    EXPECT_NEAR(d.pixels[3 * 32], 128, 4);

    // The path names folders that were never created, so the write must fail and fill in the error
    // text.
    bake::LightMap bad(bake_test::freshFolder("jpeg") + "no/such/folder/x.jpg", 4, 4, Ogre::ColourValue::Black);
    std::string error;
    EXPECT_FALSE(bad.saveFile(&error));
    EXPECT_FALSE(error.empty());
}

TEST(BakeLightMap, RewritingTakesTheLastScales)
{
    bake::BakeSample& s = bake_test::sample();
    std::vector<bake::EntParam> records;
    // Only the box's record is imported, so the bake writes exactly one map file.
    for (const bake::EntParam& r : s.records())
        if (r.name == "box_bake.mesh")
            records.push_back(r);
    const std::string maps = bake_test::freshFolder("maps");
    bake::Lumivane baker(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, bake_test::freshFolder("mesh"), maps);
    baker.setRayKernel(bake_test::kernel());
    baker.importBakeEnt(records);
    s.createLights(baker);
    auto params = bake::BakeSample::bakeParams(16, 2, 0);
    baker.process(&params, false);
    ASSERT_EQ(baker.statistics().mapsWritten, 1);
    const std::string path = maps + "box00.jpg";
    // Decoded before the rewrite so the two files can be compared.
    const Decoded baked = decode(path);
    // No light, full ambient: ambient 0.5 x ratio, never above it; the live repaint has no texture here.
    baker.updateLightMap(0, 1);
    baker.rewriteLightMap();
    const Decoded rewritten = decode(path);
    ASSERT_EQ(rewritten.width, baked.width);
    ASSERT_EQ(rewritten.pixels.size(), baked.pixels.size());
    int brightest = 0;
    for (unsigned char p : rewritten.pixels)
        brightest = std::max<int>(brightest, p);
    EXPECT_LE(brightest, 130);
    // With ambient 0.5, about 128 is the expected maximum, and 130 allows for rounding; above 40
    // shows the map is not black.
    EXPECT_GT(brightest, 40);
    // A difference from the baked file shows the rewrite actually changed it.
    EXPECT_NE(rewritten.pixels, baked.pixels);
}
