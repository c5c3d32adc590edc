/*
 * Writes one compressed form through a sink as it is produced: the constructor opens zlib and
 * sends the 4-byte length prefix, each feed() pushes input through deflate, and finish() writes
 * the end of the stream. pump() is the only place deflate runs, and it hands every filled output
 * chunk to the sink and counts it in written_. Any failure sets failed_, and from then on feed()
 * and finish() return false. Callers feed any number of times, then call finish() once.
 */
#include "platform/compress/Deflater.h"

#include "platform/compress/CompressedForm.h"

#include <zlib.h>

namespace compression {

namespace {
constexpr std::size_t kChunk = 256 * 1024;
}

struct Deflater::Stream {
    z_stream z{};
    unsigned char out[kChunk];
};

Deflater::Deflater(std::uint32_t originalLength, Sink sink)
    : stream_(new Stream), sink_(std::move(sink)), declared_(originalLength)
{
    if (deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        failed_ = true;
        return;
    }
    unsigned char prefix[kPrefixSize];
    putLength(originalLength, prefix);
    if (!sink_(prefix, kPrefixSize))
        failed_ = true;
    written_ = kPrefixSize;
}

Deflater::~Deflater()
{
    deflateEnd(&stream_->z);
}

bool Deflater::pump(int flush)
{
    z_stream& z = stream_->z;
    // With Z_FINISH it loops until deflate reports the stream end. Otherwise it stops once all
    // input is taken and the output buffer was not filled, because a full buffer can mean deflate
    // still holds output.
    for (;;) {
        z.next_out = stream_->out;
        z.avail_out = kChunk;
        int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        std::size_t have = kChunk - z.avail_out;
        if (have != 0) {
            if (!sink_(stream_->out, have))
                return false;
            written_ += have;
        }
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END)
                return true;
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            return true;
        }
    }
}

bool Deflater::feed(const void* data, std::size_t length)
{
    if (failed_)
        return false;
    fed_ += length;
    // The excess is rejected before any of it is compressed. For example, with 10 declared,
    // feeding 6 and then 5 gives 11 and fails with only the first 6 compressed.
    if (fed_ > declared_) {
        failed_ = true;
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (length != 0) {
        // avail_in is a uInt, so input goes in slices of at most kChunk. A 600 KiB buffer goes in
        // as 256, 256 and 88 KiB.
        uInt part = length > kChunk ? uInt(kChunk) : uInt(length);
        stream_->z.next_in = const_cast<unsigned char*>(p);
        stream_->z.avail_in = part;
        if (!pump(Z_NO_FLUSH)) {
            failed_ = true;
            return false;
        }
        p += part;
        length -= part;
    }
    return true;
}

bool Deflater::finish()
{
    // A short feed also refuses: with 10 declared and 6 fed, no stream end is written.
    if (failed_ || fed_ != declared_)
        return false;
    stream_->z.next_in = nullptr;
    stream_->z.avail_in = 0;
    if (!pump(Z_FINISH))
        failed_ = true;
    return !failed_;
}

}  // namespace compression
