/*
 * Works out the file's byte order from its first two bytes, then lets MeshChecker walk the data;
 * the checker's first fault becomes the reason.
 */
#include "import/MeshCheck.h"

#include "import/MeshChecker.h"

#include <cstdint>
#include <cstring>

namespace Reda {

bool MeshCheck::check(const char* data, std::size_t size, std::string& why)
{
    why.clear();
    if (size < 2)
        return why = "not a mesh file", false;
    std::uint16_t first = 0;
    std::memcpy(&first, data, 2);
    const bool swap = first != meshcheck::kHeader;
    meshcheck::MeshChecker checker(data, size, swap);
    return checker.run(why);
}

} // namespace Reda
