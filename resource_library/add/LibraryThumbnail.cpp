#include "resource_library/add/LibraryThumbnail.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <iostream>

bool writeLibraryThumbnail(const std::string& picture, const std::string& target)
{
    constexpr std::uintmax_t kMaxPictureBytes = std::uintmax_t(256) << 20;
    constexpr int kSide = 200;
    std::string bytes;
    std::string why;
    if (!win::readWholeFile(picture, bytes, why, kMaxPictureBytes)) {
        std::cerr << "thumbnail: " << picture << ": " << why << '\n';
        return false;
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A picture that claims to be huge is refused before it is decoded.
    if (!size.isValid() || size.width() > 16384 || size.height() > 16384) {
        std::cerr << "thumbnail: " << picture << ": not a picture of a usable size\n";
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        std::cerr << "thumbnail: " << picture << ": " << reader.errorString().toStdString() << '\n';
        return false;
    }
    const QImage small = image.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!small.save(&out, "JPEG")) {
        std::cerr << "thumbnail: no JPEG writer\n";
        return false;
    }
    if (!win::writeFileAtomically(target, std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size())), why)) {
        std::cerr << "thumbnail: " << target << ": " << why << '\n';
        return false;
    }
    return true;
}
