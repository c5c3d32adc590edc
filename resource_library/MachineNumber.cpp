/*
 * Hashes this machine's id text into a decimal number, reading the id files in order and falling
 * back to the host name.
 */
#include "resource_library/MachineNumber.h"

#include "resource_library/WholeFile.h"

#include <cstdint>
#include <unistd.h>

std::string machineNumberFor(const std::string& machineId)
{
    // FNV-1a over the id's bytes, folded to 31 bits so the number is never negative.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : machineId) {
        // Blanks and line ends are skipped, so the trailing newline of the id file does not change
        // the number.
        if (c == '\n' || c == '\r' || c == ' ')
            continue;
        h ^= c;
        h *= 16777619u;
    }
    return std::to_string(h & 0x7fffffffu);
}

std::string machineNumber()
{
    std::string id;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (readWholeFile(path, id) && !id.empty())
            return machineNumberFor(id);
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        id = host;
    return machineNumberFor(id);
}
