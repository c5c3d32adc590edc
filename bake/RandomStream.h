#pragma once

#include <cstdint>
#include <string>

namespace bake {

/// A small seeded generator (SplitMix64): the same seed gives the same draws
/// on every platform and thread, so bakes repeat byte for byte.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 0) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    /// Uniform in [-1, 1).
    float symmetric() { return unit() * 2.0f - 1.0f; }

    /// Mixes values into one seed.
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b)
    {
        RandomStream s(a ^ (b * 0xD6E8FEB86659FD93ull));
        return s.next();
    }
    static std::uint64_t hashText(const std::string& text)
    {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    }

private:
    std::uint64_t state_;
};

} // namespace bake
