/*
 * Writes and reads the package header: the "nvsx" magic, the header size at byte 8 and the index
 * offset at byte 12.
 */
#include "resource_library/PackageHeader.h"

#include "platform/compress/CompressedForm.h"

#include <cstring>

void PackageHeader::encode(unsigned char out[kSize]) const
{
    // Zeroing leaves byte 4 zero, which decode requires.
    std::memset(out, 0, kSize);
    std::memcpy(out, "nvsx", 4);
    compression::putLength(kSize, out + 8);
    compression::putLength(indexOffset, out + 12);
}

bool PackageHeader::decode(const unsigned char in[kSize])
{
    if (std::memcmp(in, "nvsx", 4) != 0 || in[4] != 0)
        return false;
    indexOffset = compression::getLength(in + 12);
    return true;
}
