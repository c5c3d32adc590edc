/*
 * Decodes a picture with Qt after confirming it is a plain file, and stretches it to 200 x 200. It
 * encodes the result as JPEG into a QByteArray through a QBuffer and returns the bytes. An empty
 * vector means any step failed.
 */
#include "resource_library/thumbnail/Thumbnail.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace LibraryThumbnail {

std::vector<char> makeJpeg(const std::string& picturePath)
{
    const QString path = QString::fromStdString(picturePath);
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // Aspect is ignored: a 400 x 100 picture is stretched to 200 x 200.
    const QImage small = picture.scaled(200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode returns empty rather than partial bytes.
    if (!small.save(&buffer, "JPEG"))
        return {};
    return std::vector<char>(bytes.begin(), bytes.end());
}

} // namespace LibraryThumbnail
