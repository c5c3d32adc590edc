#pragma once
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>

// Fresh resource names: the prefix, then 5 + 4 + 5 characters of a 61-symbol
// alphabet ('0'..'9', 'A'..'Y', 'a'..'z'; never 'Z'). One generator seeded
// once per process; a name is never handed out twice in a process.
class UniqueNameGenerator {
public:
    static UniqueNameGenerator& instance();

    // Draws until the candidate is not taken (as `taken` says) and was not
    // handed out before.
    std::string make(const std::string& prefix, const std::function<bool(const std::string&)>& taken);

    // The alphabet symbol for v in 1..61.
    static char symbol(int v);

private:
    UniqueNameGenerator();
    std::string draw(int n);

    std::mutex mutex_;
    std::mt19937_64 rng_;
    std::set<std::string> issued_;
};
