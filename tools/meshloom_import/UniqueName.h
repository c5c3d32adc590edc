#pragma once

#include <functional>
#include <random>
#include <string>

// Draws new resource names in the library's unique-name format: the
// machine's number in decimal followed by 14 characters from digits,
// 'A'..'Y' and 'a'..'z'. A name that `taken` reports is drawn again.
class UniqueName {
public:
    explicit UniqueName(std::function<bool(const std::string&)> taken);

    std::string make();

    // This machine's number: the file-system id of "/" as a non-negative
    // 32-bit number (the volume serial number in the library's own format).
    static std::string machinePrefix();

private:
    std::string draw(int n);

    std::function<bool(const std::string&)> mTaken;
    std::mt19937 mRandom;
    std::string mPrefix;
};
