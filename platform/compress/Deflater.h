#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace compression {

// Streams one compressed form out: the length prefix, then the zlib stream of
// the bytes fed. The caller declares the original length first and must feed
// exactly that many bytes; finish() reports false otherwise.
class Deflater {
public:
    using Sink = std::function<bool(const unsigned char*, std::size_t)>;

    Deflater(std::uint32_t originalLength, Sink sink);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool feed(const void* data, std::size_t length);
    bool finish();
    // Bytes handed to the sink so far, prefix included.
    std::uint64_t written() const { return written_; }

private:
    bool pump(int flush);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    Sink sink_;
    std::uint32_t declared_;
    std::uint64_t fed_ = 0;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace compression
