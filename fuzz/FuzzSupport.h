#pragma once
// Shared by the fuzz targets: a temporary working folder entered once, and the
// input written to a file in it for readers that take a path.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz {

/// Makes and enters a fresh temporary folder, so whatever a reader writes
/// lands there; `quiet` sends stdout to /dev/null (readers that chat).
inline void enterTempFolder(bool quiet = false)
{
    char tmpl[] = "/tmp/nestiva_fuzz_XXXXXX";
    if (!::mkdtemp(tmpl) || ::chdir(tmpl) != 0)
        std::abort();
    if (quiet && !std::freopen("/dev/null", "w", stdout))
        std::abort();
}

/// Writes the input to `name` in the current folder; returns the name.
inline std::string writeInput(const std::uint8_t* data, std::size_t size, const char* name)
{
    std::FILE* f = std::fopen(name, "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return name;
}

} // namespace fuzz
