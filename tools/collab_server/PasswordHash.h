#pragma once

#include <string>

namespace collab_server {

/// Salted, iterated SHA-256 of a clear password; only the salt and the hash are stored.
class PasswordHash {
public:
    static constexpr int kRounds = 2000;

    /// A fresh random salt (hex).
    static std::string newSalt();
    /// The hash (hex) of `password` with `salt`.
    static std::string hash(const std::string& salt, const std::string& password);
    /// Compares in constant time.
    static bool matches(const std::string& salt, const std::string& password, const std::string& expected);
};

} // namespace collab_server
