/*
 * Makes and checks stored password hashes with libsodium: new hashes are Argon2id strings carrying
 * their own salt and cost, while older ones are the hex of iterated salted SHA-256 checked against
 * a separate salt. Each entry point first calls ready, which initialises libsodium once; if that
 * failed, hashing returns "", verifying returns false and legacySalt aborts.
 */
#include "tools/collab_server/PasswordHash.h"

#include <sodium.h>

#include <cstdlib>

namespace collab_server {

namespace {

bool ready()
{
    // A function-local static is initialised once even with concurrent callers, so sodium_init
    // runs a single time.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool isArgon(const std::string& hash)
{
    return hash.compare(0, 10, "$argon2id$") == 0;
}

std::string hex(const unsigned char* bytes, std::size_t n)
{
    // sodium_bin2hex writes two characters per byte plus a terminating zero, hence the extra byte
    // that pop_back removes.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(&out[0], out.size(), bytes, n);
    out.pop_back();
    return out;
}

void feed(crypto_hash_sha256_state& h, const std::string& s)
{
    crypto_hash_sha256_update(&h, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

} // namespace

std::string PasswordHash::hash(const std::string& password, const HashCost& cost)
{
    char out[crypto_pwhash_STRBYTES];
    if (!ready() || crypto_pwhash_str_alg(out, password.data(), password.size(), cost.passes, cost.memoryBytes,
                                          crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::string();
    return out;
}

bool PasswordHash::verify(const std::string& salt, const std::string& hash, const std::string& password)
{
    if (!ready())
        return false;
    if (isArgon(hash))
        return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    const std::string expected = legacyHash(salt, password);
    // The size check comes first because sodium_memcmp compares a fixed length; its time does not
    // depend on where the bytes differ.
    return expected.size() == hash.size() && sodium_memcmp(expected.data(), hash.data(), hash.size()) == 0;
}

bool PasswordHash::needsRehash(const std::string& hash, const HashCost& cost)
{
    // An old SHA-256 hash always needs a rehash.
    return !isArgon(hash) || crypto_pwhash_str_needs_rehash(hash.c_str(), cost.passes, cost.memoryBytes) != 0;
}

std::string PasswordHash::legacySalt()
{
    unsigned char bytes[16];
    if (!ready())
        std::abort();
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string PasswordHash::legacyHash(const std::string& salt, const std::string& password)
{
    if (!ready())
        return std::string();
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_state h;
    crypto_hash_sha256_init(&h);
    feed(h, salt);
    feed(h, password);
    crypto_hash_sha256_final(&h, d);
    // Round one hashes salt then password; each later round hashes the previous digest, salt and
    // password, kLegacyRounds rounds in all, giving 64 hex characters.
    for (int i = 1; i < kLegacyRounds; ++i) {
        crypto_hash_sha256_init(&h);
        crypto_hash_sha256_update(&h, d, sizeof d);
        feed(h, salt);
        feed(h, password);
        crypto_hash_sha256_final(&h, d);
    }
    return hex(d, sizeof d);
}

} // namespace collab_server
