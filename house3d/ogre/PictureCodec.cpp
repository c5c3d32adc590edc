#include "house3d/ogre/PictureCodec.h"

#include <OgreException.h>
#include <OgreImage.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace HOUSE3D {

namespace {

// Largest picture file handed to a reader; the reader itself refuses
// pictures whose pixels would take more than its allocation limit.
constexpr std::size_t kMaxPictureBytes = std::size_t(256) << 20;

} // namespace

void PictureCodec::decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const
{
    if (!input || input->size() > kMaxPictureBytes)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "picture missing or too large", "PictureCodec");
    std::string bytes = input->getAsString();
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull())
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "not a picture: " + reader.errorString().toStdString(),
                    "PictureCodec");
    // The engine's decoder gives RGB or RGBA bytes: so does this one.
    const bool alpha = picture.hasAlphaChannel();
    picture = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const auto width = static_cast<Ogre::uint32>(picture.width());
    const auto height = static_cast<Ogre::uint32>(picture.height());
    const std::size_t row = std::size_t(width) * (alpha ? 4 : 3);
    Ogre::Image* image = Ogre::any_cast<Ogre::Image*>(output);
    image->create(alpha ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB, width, height);
    for (Ogre::uint32 y = 0; y < height; ++y)
        std::memcpy(image->getData() + y * row, picture.constScanLine(static_cast<int>(y)), row);
}

} // namespace HOUSE3D
