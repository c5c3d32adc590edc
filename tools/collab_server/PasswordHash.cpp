#include "tools/collab_server/PasswordHash.h"

#include <fstream>
#include <random>

#include "tools/collab_server/Sha256.h"

namespace collab_server {

std::string PasswordHash::newSalt()
{
    Sha256::Digest bytes{};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (!urandom.read(reinterpret_cast<char*>(bytes.data()), 16)) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rd());
    }
    return Sha256::hex(bytes).substr(0, 32);
}

std::string PasswordHash::hash(const std::string& salt, const std::string& password)
{
    Sha256 first;
    first.update(salt);
    first.update(password);
    Sha256::Digest d = first.finish();
    for (int i = 1; i < kRounds; ++i) {
        Sha256 h;
        h.update(d.data(), d.size());
        h.update(salt);
        h.update(password);
        d = h.finish();
    }
    return Sha256::hex(d);
}

bool PasswordHash::matches(const std::string& salt, const std::string& password, const std::string& expected)
{
    std::string actual = hash(salt, password);
    if (actual.size() != expected.size())
        return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned>(actual[i] ^ expected[i]);
    return diff == 0;
}

} // namespace collab_server
