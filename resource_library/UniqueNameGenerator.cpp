/*
 * Hands out random names from one process-wide generator: make holds the mutex, builds candidates
 * through draw and symbol, and retries until a candidate is neither in issued_ nor reported taken.
 */
#include "resource_library/UniqueNameGenerator.h"

UniqueNameGenerator& UniqueNameGenerator::instance()
{
    static UniqueNameGenerator g;
    return g;
}

UniqueNameGenerator::UniqueNameGenerator()
{
    std::random_device rd;
    std::seed_seq seed{rd(), rd(), rd(), rd()};
    rng_.seed(seed);
}

char UniqueNameGenerator::symbol(int v)
{
    // Maps 1..10 to '0'..'9', 11..35 to 'A'..'Y' and 36..61 to 'a'..'z'; for example 11 gives 'A'
    // and 61 gives 'z'.
    if (v <= 10)
        return static_cast<char>('0' + v - 1);
    if (v <= 35)
        return static_cast<char>('A' + v - 11);
    return static_cast<char>('a' + v - 36);
}

std::string UniqueNameGenerator::draw(int n)
{
    std::uniform_int_distribution<int> pick(1, 61);
    std::string s;
    for (int i = 0; i < n; ++i)
        s += symbol(pick(rng_));
    return s;
}

std::string UniqueNameGenerator::make(const std::string& prefix,
                                      const std::function<bool(const std::string&)>& taken)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (;;) {
        const std::string first = draw(5);
        const std::string second = draw(5);
        const std::string third = draw(4);
        // The block drawn third goes in the middle, so the name reads prefix, then 5, 4 and 5
        // characters.
        std::string candidate = prefix + first + third + second;
        if (issued_.count(candidate) || (taken && taken(candidate)))
            continue;
        issued_.insert(candidate);
        return candidate;
    }
}
