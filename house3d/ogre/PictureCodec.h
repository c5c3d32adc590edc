#pragma once

#include <OgreImageCodec.h>

namespace HOUSE3D {

/// Decodes pictures for the engine through Qt's readers (libjpeg, libpng)
/// in place of the engine's own decoder, which aborts the whole process on
/// some damaged files (a texture, a light map or a wall picture from a
/// package is anyone's file). Encoding, and what the file type is, stay with
/// the engine's codec of the same type.
class PictureCodec : public Ogre::ImageCodec {
public:
    explicit PictureCodec(Ogre::Codec& engineCodec) : engine_(engineCodec) {}

    Ogre::Codec& engineCodec() const { return engine_; }

    using Ogre::ImageCodec::decode;
    void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override;
    Ogre::DataStreamPtr encode(const Ogre::Any& input) const override { return engine_.encode(input); }
    void encodeToFile(const Ogre::Any& input, const Ogre::String& outFileName) const override
    {
        engine_.encodeToFile(input, outFileName);
    }
    Ogre::String getType() const override { return engine_.getType(); }
    Ogre::String magicNumberToFileExt(const char* magicNumberPtr, size_t maxbytes) const override
    {
        return engine_.magicNumberToFileExt(magicNumberPtr, maxbytes);
    }

private:
    Ogre::Codec& engine_;
};

} // namespace HOUSE3D
