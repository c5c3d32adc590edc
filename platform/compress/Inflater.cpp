/*
 * Reads one compressed form incrementally and passes the inflated bytes to a sink. feed() first
 * gathers the 4-byte prefix, even when it arrives across several calls. It checks the declared
 * length against max_ before opening zlib, then inflates the rest in slices of at most kChunk
 * through a fixed output buffer. status_ keeps the first failure, after which feed() returns false
 * and finish() repeats it. Stream::open records that inflateInit succeeded, so the destructor ends
 * only a stream that was opened.
 */
#include "platform/compress/Inflater.h"

#include <zlib.h>

namespace compression {

namespace {
constexpr std::size_t kChunk = 256 * 1024;
}

struct Inflater::Stream {
    z_stream z{};
    bool open = false;
    unsigned char out[kChunk];
};

Inflater::Inflater(std::uint32_t maxOriginal, Sink sink)
    : stream_(new Stream), sink_(std::move(sink)), max_(maxOriginal)
{
}

Inflater::~Inflater()
{
    if (stream_->open)
        inflateEnd(&stream_->z);
}

bool Inflater::feed(const void* data, std::size_t length)
{
    if (status_ != InflateStatus::Ok)
        return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Feeds of 1 byte and then 3 bytes copy one byte, then three, and the length is read only when
    // the fourth arrives.
    while (prefixHave_ < kPrefixSize && length != 0) {
        prefix_[prefixHave_++] = *p++;
        --length;
        if (prefixHave_ == kPrefixSize) {
            declared_ = getLength(prefix_);
            if (declared_ > max_) {
                status_ = InflateStatus::TooLarge;
                return false;
            }
            // zlib is initialised only after the limit check, so an oversized declared length
            // never reaches inflateInit.
            if (inflateInit(&stream_->z) != Z_OK) {
                status_ = InflateStatus::Corrupt;
                return false;
            }
            stream_->open = true;
        }
    }
    z_stream& z = stream_->z;
    while (length != 0) {
        if (ended_) {  // bytes after the end of the stream
            status_ = InflateStatus::Corrupt;
            return false;
        }
        uInt part = length > kChunk ? uInt(kChunk) : uInt(length);
        z.next_in = const_cast<unsigned char*>(p);
        z.avail_in = part;
        // The loop repeats while input remains or the output buffer came back full, since a full
        // buffer can leave output pending.
        do {
            z.next_out = stream_->out;
            z.avail_out = kChunk;
            int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
                status_ = InflateStatus::Corrupt;
                return false;
            }
            std::size_t have = kChunk - z.avail_out;
            produced_ += have;
            // The check comes before the sink call, so the sink never receives more than the
            // declared total. With 100 declared and 80 already sent, a piece that reaches 120 is
            // withheld.
            if (produced_ > declared_) {
                status_ = InflateStatus::SizeMismatch;
                return false;
            }
            if (have != 0 && !sink_(stream_->out, have)) {
                status_ = InflateStatus::IoError;
                return false;
            }
            if (rc == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            // No room is lacking, so zlib needs more input. Breaking here stops the loop from
            // spinning without progress.
            if (rc == Z_BUF_ERROR && z.avail_out != 0)
                break;  // needs more input
        } while (z.avail_in != 0 || z.avail_out == 0);
        // After the stream end, zlib may leave part of the slice unread. Those bytes follow the
        // stream and make the input Corrupt.
        std::size_t used = part - z.avail_in;
        p += used;
        length -= used;
        if (ended_ && length != 0) {
            status_ = InflateStatus::Corrupt;
            return false;
        }
    }
    return true;
}

InflateStatus Inflater::finish()
{
    if (status_ != InflateStatus::Ok)
        return status_;
    // Empty input, a partial prefix, or a stream with no Z_STREAM_END all give Truncated.
    if (prefixHave_ < kPrefixSize || !ended_)
        status_ = InflateStatus::Truncated;
    else if (produced_ != declared_)
        status_ = InflateStatus::SizeMismatch;
    return status_;
}

}  // namespace compression
