#include "collab/IEncryptLinearity.h"

#include <memory>

namespace Encrypt {

bool IEncryptLinearity::encrypt(const std::string& key, const std::string& text, std::string& out)
{
    if (key.empty() && !text.empty())
        return false;
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int k = static_cast<unsigned char>(key[i % key.size()]);
        int t = static_cast<unsigned char>(text[i]);
        int s = k + t;
        if (s > 255)
            s += 1;
        result.push_back(static_cast<char>(s % 256));
    }
    out = std::move(result);
    return true;
}

bool IEncryptLinearity::decrypt(const std::string& key, const std::string& text, std::string& out)
{
    if (key.empty() && !text.empty())
        return false;
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int k = static_cast<unsigned char>(key[i % key.size()]);
        int t = static_cast<unsigned char>(text[i]);
        int d = t - k;
        if (d < 0)
            d -= 1;
        result.push_back(static_cast<char>((d + 512) % 256));
    }
    out = std::move(result);
    return true;
}

bool encrypt(const std::string& algorithm, const std::string& key, const std::string& text, std::string& out)
{
    if (algorithm != "liner")
        return false;
    auto scrambler = std::make_unique<IEncryptLinearity>();
    return scrambler->encrypt(key, text, out);
}

} // namespace Encrypt
