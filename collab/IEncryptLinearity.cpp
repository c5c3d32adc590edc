/*
 * Implements the "liner" byte scrambler. A shared helper walks the text one byte at a time, with
 * the key repeating, and builds a new string. Encrypt and decrypt differ only in the per-byte step
 * they hand to it. The free encrypt picks this scrambler by its algorithm name.
 */
#include "collab/IEncryptLinearity.h"

#include <memory>

namespace Encrypt {

namespace {

// Applies `step` (key byte, text byte) to each byte, the key repeating; an empty
// key can only go with an empty text.
template <class Step>
bool byteWise(const std::string& key, const std::string& text, std::string& out, Step step)
{
    // The key is indexed with i % key.size(), so an empty key must never reach the loop. An empty
    // key with an empty text still passes, because the loop does not run.
    if (key.empty() && !text.empty())
        return false;
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        result.push_back(static_cast<char>(step(static_cast<unsigned char>(key[i % key.size()]),
                                                static_cast<unsigned char>(text[i]))));
    // The result is assigned only once it is complete, so `out` is left untouched on refusal.
    out = std::move(result);
    return true;
}

} // namespace

bool IEncryptLinearity::encrypt(const std::string& key, const std::string& text, std::string& out)
{
    // Example: key byte 200 and text byte 100 give 300, which is bumped to 301 and wraps to 45.
    return byteWise(key, text, out, [](int k, int t) {
        int s = k + t;
        if (s > 255)
            s += 1;
        return s % 256;
    });
}

bool IEncryptLinearity::decrypt(const std::string& key, const std::string& text, std::string& out)
{
    return byteWise(key, text, out, [](int k, int t) {
        // Example: text byte 45 and key byte 200 give -155, which becomes -156, and (356) % 256
        // gives back 100.
        int d = t - k;
        if (d < 0)
            d -= 1;
        return (d + 512) % 256;
    });
}

bool encrypt(const std::string& algorithm, const std::string& key, const std::string& text, std::string& out)
{
    if (algorithm != "liner")
        return false;
    auto scrambler = std::make_unique<IEncryptLinearity>();
    return scrambler->encrypt(key, text, out);
}

} // namespace Encrypt
