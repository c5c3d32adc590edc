// Mesh reading: any bytes given as a mesh file go the import's way: the
// check, then the engine's read in a bounded child, then the read here.
// With NESTIVA_FUZZ_IN_PROCESS set the child is left out, so that what the
// check lets through and the engine cannot take shows as a crash here.
#include "house3d/ogre/OgreEngine.h"
#include "import/MeshFile.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

// The engine runs headless for the whole run; its log goes to the run's folder.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::unique_ptr<HOUSE3D::OgreEngine> engine;
    std::string error;
    engine = HOUSE3D::OgreEngine::startHeadless("mesh_fuzz.log", error);
    if (!engine)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::string error;
    static const bool isolated = std::getenv("NESTIVA_FUZZ_IN_PROCESS") == nullptr;
    Reda::MeshFile::readMaterialNamesFrom(bytes, names, error, isolated);
    return 0;
}
