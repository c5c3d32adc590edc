#pragma once
#include "platform/compress/CompressedForm.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace compression {

// Streams one compressed form in, chunk by chunk, and hands the inflated
// bytes to a sink. The declared length is checked against the limit as soon
// as the prefix is complete; more output than declared stops at once.
class Inflater {
public:
    using Sink = std::function<bool(const unsigned char*, std::size_t)>;

    Inflater(std::uint32_t maxOriginal, Sink sink);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // False once the input is known to be bad (or the sink refused);
    // status() then says why.
    bool feed(const void* data, std::size_t length);
    // Called after the last input byte: Ok only for a complete stream that
    // inflated to exactly the declared length.
    InflateStatus finish();
    InflateStatus status() const { return status_; }
    // The declared original length, once the prefix has been read.
    std::uint32_t declared() const { return declared_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    Sink sink_;
    std::uint32_t max_;
    unsigned char prefix_[kPrefixSize] = {};
    std::size_t prefixHave_ = 0;
    std::uint32_t declared_ = 0;
    std::uint64_t produced_ = 0;
    bool ended_ = false;
    InflateStatus status_ = InflateStatus::Ok;
};

}  // namespace compression
