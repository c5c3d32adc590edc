#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

// The library panel's thumbnails: one image index per distinct small-picture
// path, shared by every entry that names it. Pictures are decoded small and
// only when first asked for (the row is drawn), read through a scaled reader
// and never whole; decoded images are kept across rebuilds per path and
// modification time, in a cache of bounded size.
class ThumbnailList
{
public:
    static constexpr int kMaxSide = 8192;

    explicit ThumbnailList(QSize size = QSize(90, 90), std::size_t capacity = 400);

    // The text after the last '.', upper-cased, is BMP, JPG, JPEG, PNG, GIF,
    // EXIF, TIFF or TIF.
    static bool isPictureFileName(const std::string& path);

    // Maps the paths afresh (picture names only, in order, repeats sharing
    // their first index); decoded images stay cached.
    void rebuild(const std::vector<std::string>& paths);
    // The path's index, -1 when it is not mapped.
    int indexOf(const std::string& path) const;
    int count() const { return static_cast<int>(paths_.size()); }

    // The index's image, decoded on first request; a null image when the
    // picture cannot be read, is corrupt, truncated or larger than 8192 a side.
    QImage image(int index);

    // Pictures actually decoded so far (for tests and measurements).
    int decodeCount() const { return decodes_; }
    std::size_t cachedCount() const { return cache_.size(); }

private:
    struct Key
    {
        std::string path;
        std::int64_t mtime;
        bool operator<(const Key& o) const { return path < o.path || (path == o.path && mtime < o.mtime); }
    };
    struct Entry
    {
        QImage image;
        std::list<Key>::iterator use;
    };

    QImage decode(const std::string& path) const;

    QSize size_;
    std::size_t capacity_;
    std::vector<Key> paths_;
    std::map<std::string, int> index_;
    std::map<Key, Entry> cache_;
    std::list<Key> uses_; // most recently used first
    int decodes_ = 0;
};
