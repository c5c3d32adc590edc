/*
 * Makes the library thumbnail only after the picture passes the win::whyNotRegularFile check and a
 * header-only size check. The JPEG comes from LibraryThumbnail::makeJpeg and is handed to
 * win::writeFileAtomically. Each refusal is logged to stderr with the path and its reason, and
 * returns false.
 */
#include "resource_library/add/LibraryThumbnail.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"
#include "resource_library/thumbnail/Thumbnail.h"

#include <QImageReader>

#include <iostream>
#include <vector>

bool writeLibraryThumbnail(const std::string& picture, const std::string& target)
{
    // Only a regular file is read, and a picture that claims to be huge is
    // refused before anything decodes it.
    std::string why = win::whyNotRegularFile(picture);
    if (why.empty()) {
        // QImageReader::size reads only the header. An unknown format gives an invalid size and is
        // refused as well.
        const QSize size = QImageReader(QString::fromStdString(picture)).size();
        if (!size.isValid() || size.width() > 16384 || size.height() > 16384)
            why = "not a picture of a usable size";
    }
    if (!why.empty()) {
        std::cerr << "thumbnail: " << picture << ": " << why << '\n';
        return false;
    }
    const std::vector<char> jpeg = LibraryThumbnail::makeJpeg(picture);
    if (jpeg.empty()) {
        std::cerr << "thumbnail: " << picture << ": no thumbnail made\n";
        return false;
    }
    // `why` is reused to receive the write error.
    if (!win::writeFileAtomically(target, std::string(jpeg.begin(), jpeg.end()), why)) {
        std::cerr << "thumbnail: " << target << ": " << why << '\n';
        return false;
    }
    return true;
}
