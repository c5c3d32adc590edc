/*
 * Maps picture paths to list indexes and decodes thumbnails lazily into a least-recently-used
 * cache. rebuild gives each distinct picture path an index and stamps it with its modification
 * time. image looks up that (path, mtime) key in cache_, whose entries hold an iterator into
 * uses_: a hit moves to the front, and eviction drops from the back.
 */
#include "resource_library/ui/ThumbnailList.h"

#include <QImageReader>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Nanoseconds, so a rewrite within the same second still yields a new key; -1 when stat fails,
// such as for a missing file.
std::int64_t modificationTime(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// A JPEG cut short still decodes (the rest grey); its end marker is gone.
bool jpegEndsWhole(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[2] = {0, 0};
    unsigned char tail[64];
    std::size_t n = 0;
    const bool isJpeg = std::fread(head, 1, 2, f) == 2 && head[0] == 0xFF && head[1] == 0xD8;
    // A file shorter than 64 bytes cannot seek that far back, so it is read from its start and n
    // may be below 64.
    if (isJpeg && std::fseek(f, -static_cast<long>(sizeof tail), SEEK_END) != 0)
        std::fseek(f, 0, SEEK_SET);
    if (isJpeg)
        n = std::fread(tail, 1, sizeof tail, f);
    std::fclose(f);
    if (!isJpeg)
        return true;
    // Scans backward over all bytes read, so padding after FF D9 still counts as whole. A file not
    // starting FF D8 is reported whole.
    for (std::size_t i = n; i >= 2; --i)
        if (tail[i - 2] == 0xFF && tail[i - 1] == 0xD9)
            return true;
    return false;
}

} // namespace

// A capacity of 0 becomes 1, so the image just decoded stays cached.
ThumbnailList::ThumbnailList(QSize size, std::size_t capacity) : size_(size), capacity_(std::max<std::size_t>(1, capacity))
{
}

bool ThumbnailList::isPictureFileName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    static const char* const known[] = {"BMP", "JPG", "JPEG", "PNG", "GIF", "EXIF", "TIFF", "TIF"};
    return std::find(std::begin(known), std::end(known), ext) != std::end(known);
}

void ThumbnailList::rebuild(const std::vector<std::string>& paths)
{
    paths_.clear();
    index_.clear();
    for (const std::string& path : paths) {
        if (index_.count(path) || !isPictureFileName(path))
            continue;
        index_.emplace(path, static_cast<int>(paths_.size()));
        // mtime is taken here, so a file changed after rebuild is still served from its old cached
        // image until the next rebuild.
        paths_.push_back({path, modificationTime(path)});
    }
}

int ThumbnailList::indexOf(const std::string& path) const
{
    auto it = index_.find(path);
    return it == index_.end() ? -1 : it->second;
}

QImage ThumbnailList::image(int index)
{
    if (index < 0 || index >= count())
        return QImage();
    const Key& key = paths_[static_cast<std::size_t>(index)];
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.image;
    }
    // A null image from a failed decode is cached like any other, so it is not decoded again until
    // evicted or its mtime changes at a rebuild.
    QImage image = decode(key.path);
    ++decodes_;
    uses_.push_front(key);
    cache_.emplace(key, Entry{image, uses_.begin()});
    // With capacity 400, the 401st distinct key drops the key at the back of uses_, the one
    // untouched longest.
    while (cache_.size() > capacity_) {
        cache_.erase(uses_.back());
        uses_.pop_back();
    }
    return image;
}

QImage ThumbnailList::decode(const std::string& path) const
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    // size() reads the header only, so unreadable or oversized pictures are refused before any
    // pixels are decoded.
    const QSize full = reader.size();
    if (!full.isValid() || full.width() > kMaxSide || full.height() > kMaxSide)
        return QImage();
    if (!jpegEndsWhole(path))
        return QImage();
    reader.setScaledSize(size_);
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // A read result of another size, such as 90x60, is stretched to exactly size_, ignoring aspect
    // ratio.
    if (image.size() != size_)
        image = image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}
