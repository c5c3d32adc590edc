/*
 * Bounded C-string helpers. copyText copies at most size−1 characters and then terminates, doing
 * nothing when size is zero. sameName compares two terminated strings with only ASCII A–Z folded
 * to lower case.
 */
#include "cad/dxf/DxfText.h"

#include <cstring>

namespace CADIO {

void copyText(char* dst, std::size_t size, const char* src)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    // With size 4 and src "ABCDE", this copies ABC and then writes the terminator at dst[3].
    while (n + 1 < size && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

bool sameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

} // namespace CADIO
