/*
 * Computes a SHA-256 digest in steps: update feeds any number of byte runs, finish returns the
 * 32-byte digest, and of and hex are one-call helpers.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace collab_server {

/// SHA-256 of a byte string.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void update(const void* data, std::size_t size);
    void update(const std::string& s) { update(s.data(), s.size()); }
    Digest finish();

    static Digest of(const std::string& s);
    static std::string hex(const Digest& d);

private:
    // Compresses one 64-byte block into the eight state words in h_.
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace collab_server
