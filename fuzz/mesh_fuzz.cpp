// Mesh reading: any bytes given as a mesh file go the import's way: the
// check, then the engine's read in a bounded child, then the read here.
// With NESTIVA_FUZZ_IN_PROCESS set the child is left out, so that what the
// check lets through and the engine cannot take shows as a crash here.
#include "import/MeshFile.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::string error;
    static const bool isolated = std::getenv("NESTIVA_FUZZ_IN_PROCESS") == nullptr;
    Reda::MeshFile::readMaterialNamesFrom(bytes, names, error, isolated);
    return 0;
}
