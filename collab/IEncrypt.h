#pragma once

#include <string>

namespace Encrypt {

/// A password scrambler keyed by a text (the user name); all strings are bytes.
class IEncrypt {
public:
    virtual ~IEncrypt() = default;
    virtual bool encrypt(const std::string& key, const std::string& text, std::string& out) = 0;
    virtual bool decrypt(const std::string& key, const std::string& text, std::string& out) = 0;
};

/// Scrambles `text` with the algorithm named `algorithm` ("liner" is the only
/// one); false, with `out` untouched, for any other name or a refused input.
bool encrypt(const std::string& algorithm, const std::string& key, const std::string& text, std::string& out);

} // namespace Encrypt
