#pragma once

#include "collab/IEncrypt.h"

namespace Encrypt {

/// "liner": each byte plus the key's byte at the same position (the key repeats);
/// a sum above 255 gains one before it wraps. An empty key with a non-empty text
/// is refused (false, `out` untouched).
class IEncryptLinearity : public IEncrypt {
public:
    bool encrypt(const std::string& key, const std::string& text, std::string& out) override;
    bool decrypt(const std::string& key, const std::string& text, std::string& out) override;
};

} // namespace Encrypt
