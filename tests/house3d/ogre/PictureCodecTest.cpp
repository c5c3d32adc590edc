// The engine decodes pictures through the program's readers: sound pictures
// come out with their size and channels; damaged ones, among them a file that
// made the engine's own decoder abort the process, are refused or read
// without harm.
#include "house3d/ogre/OgreEngine.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decodes `bytes` as the engine does for a file of type `type`: true with the
// image, false when the decoder refused them.
bool decode(std::string bytes, const std::string& type, Ogre::Image& image)
{
    try {
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
        image.load(stream, type);
        return true;
    } catch (const Ogre::Exception&) {
        return false;
    }
}

TEST(PictureCodec, SoundPicturesDecodeAndDamagedOnesAreRefused)
{
    std::string error;
    ASSERT_TRUE(HeadlessOgre::engine().loadPictureCodec(NESTIVA_OGRE_PLUGIN_DIR, error)) << error;

    Ogre::Image image;
    const std::string wall = slurp(NESTIVA_TEST_DATA "/scene3d/pic/wall.png");
    ASSERT_TRUE(decode(wall, "png", image));
    EXPECT_EQ(image.getWidth(), 8u);
    EXPECT_EQ(image.getHeight(), 8u);
    EXPECT_EQ(image.getFormat(), Ogre::PF_BYTE_RGB);

    const std::string lightMap = slurp(NESTIVA_TEST_DATA "/scene3d/lightmap/chair_lm.png");
    ASSERT_TRUE(decode(lightMap, "png", image));

    struct Case {
        const char* what;
        std::string bytes;
        const char* type;
    };
    const Case damaged[] = {
        {"empty", "", "png"},
        {"no picture", "not a picture at all", "jpg"},
        {"cut short", wall.substr(0, 40), "png"},
    };
    for (const Case& c : damaged)
        EXPECT_FALSE(decode(c.bytes, c.type, image)) << c.what;

    // A JPEG with a damaged Huffman table: the engine's own decoder aborts on
    // it; now it reads as a picture or is refused, and the process goes on.
    const std::string huffman = slurp(NESTIVA_TEST_DATA "/pictures/decoder_abort.jpg");
    ASSERT_FALSE(huffman.empty());
    if (decode(huffman, "jpg", image)) {
        EXPECT_EQ(image.getWidth(), 512u);
        EXPECT_EQ(image.getHeight(), 512u);
    }
}

} // namespace
