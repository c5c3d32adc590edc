// Picture decoding: any bytes given as a picture file go every way the
// program decodes a picture it did not make: the library's thumbnail writer
// (an added model's preview, a package's pictures), the library panel's
// thumbnails, the picture import's check, and the engine's decoder that wall
// and floor pictures and light maps go through.
#include "fuzz/FuzzSupport.h"
#include "house3d/ogre/OgreEngine.h"
#include "import/NamePair.h"
#include "import/RedaPic.h"
#include "resource_library/add/LibraryThumbnail.h"
#include "resource_library/ui/ThumbnailList.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The target links as the program does: the import library carries its own
// copy of the document library, which the library panel links too.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }

// The engine runs headless with the picture codec the program's engine loads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder(true);
    // Kept for the whole run and never torn down (the codec must not be
    // shut down while the process ends).
    std::string error;
    static HOUSE3D::OgreEngine* engine = nullptr;
    engine = HOUSE3D::OgreEngine::startHeadless("picture_fuzz.log", error).release();
    if (!engine)
        std::abort();
    if (!engine->loadPictureCodec(NESTIVA_OGRE_PLUGIN_DIR, error))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the name's extension (readers look at both).
    const std::string name = size > 0 && (data[0] & 1) ? "pic.png" : "pic.jpg";
    fuzz::writeInput(data, size, name.c_str());

    writeLibraryThumbnail(name, "thumb.jpg");

    ThumbnailList thumbnails;
    thumbnails.rebuild({name});
    thumbnails.image(0);

    Reda::RedaPic pic(name, ".", "pic_desc.xml");
    std::vector<Reda::NamePair> pairs;
    pic.getNamePairs(pairs);
    pairs.front().newName = "copy_" + name;
    pairs.front().newPath = "pic";
    pic.import(pairs);

    // The engine's decoder, as the house's picture size and a scene's light
    // maps take a file (the program's engine draws, so its textures are
    // made from the image elsewhere).
    try {
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(const_cast<std::uint8_t*>(data), size, false, true));
        Ogre::Image image;
        image.load(stream, name.substr(name.rfind('.') + 1));
    } catch (const Ogre::Exception&) {
    }
    return 0;
}
