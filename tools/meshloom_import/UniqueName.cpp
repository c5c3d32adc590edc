/*
 * Random resource names are generated here: a decimal prefix taken from the root file system's id,
 * followed by 14 symbols drawn from a 61-symbol alphabet by a Mersenne Twister seeded from
 * random_device. Drawing repeats until the caller's taken check rejects no more.
 */
#include "tools/meshloom_import/UniqueName.h"

#include <sys/statvfs.h>

#include <cstdint>
#include <cstring>

UniqueName::UniqueName(std::function<bool(const std::string&)> taken)
    : mTaken(std::move(taken)), mRandom(std::random_device{}()), mPrefix(machinePrefix())
{
}

std::string UniqueName::machinePrefix()
{
    struct statvfs info;
    std::int32_t serial = 0;
    if (statvfs("/", &info) == 0) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &info.f_fsid, sizeof bits < sizeof info.f_fsid ? sizeof bits : sizeof info.f_fsid);
        serial = static_cast<std::int32_t>(bits);
    }
    // The value is negated in 64 bits, so INT32_MIN becomes 2147483648 without overflow; a failing
    // statvfs gives "0".
    const std::int64_t positive = serial < 0 ? -static_cast<std::int64_t>(serial) : serial;
    return std::to_string(positive);
}

std::string UniqueName::draw(int n)
{
    // 61 symbols: '0'..'9', 'A'..'Y', 'a'..'z' ('Z' never occurs).
    static const char symbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYabcdefghijklmnopqrstuvwxyz";
    // The range 0..60 indexes exactly the 61 symbols, never the terminating null.
    std::uniform_int_distribution<int> pick(0, 60);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += symbols[pick(mRandom)];
    return out;
}

std::string UniqueName::make()
{
    // The loop has no limit; with no taken check, the first candidate is returned.
    while (true) {
        const std::string first = draw(5);
        const std::string second = draw(5);
        const std::string third = draw(4);
        const std::string candidate = mPrefix + first + third + second;
        if (!mTaken || !mTaken(candidate))
            return candidate;
    }
}
