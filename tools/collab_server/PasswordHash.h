#pragma once

#include <cstddef>
#include <string>

namespace collab_server {

/// What one password hash costs: Argon2id's passes and memory.
struct HashCost {
    unsigned long long passes = 2;
    std::size_t memoryBytes = std::size_t(16) << 20;
};

/// Stored password hashes. New ones are Argon2id strings ("$argon2id$...", the
/// salt and the cost inside, the salt column empty); older accounts may still
/// hold a hex salt and the hex of 2000 rounds of salted SHA-256, checked the
/// old way until their next login replaces them. Thread-safe.
class PasswordHash {
public:
    static constexpr int kLegacyRounds = 2000;

    /// The Argon2id string of `password`; "" when it cannot be made (memory).
    static std::string hash(const std::string& password, const HashCost& cost);
    /// Whether `password` matches the stored `hash` (and, for an old hash, `salt`).
    static bool verify(const std::string& salt, const std::string& hash, const std::string& password);
    /// True for an old hash or one made at another cost.
    static bool needsRehash(const std::string& hash, const HashCost& cost);

    /// The old form: a fresh hex salt, and the hex hash of `password` with it.
    static std::string legacySalt();
    static std::string legacyHash(const std::string& salt, const std::string& password);
};

} // namespace collab_server
