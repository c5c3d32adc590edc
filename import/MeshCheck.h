#pragma once

#include <cstddef>
#include <string>

namespace Reda {

// Checks a binary mesh file before the engine reads it: everything the
// engine would trust without checking (chunk lengths, vertex and index counts,
// element types, the bounding box) must fit the file and make sense, so that
// reading it neither runs past the data, allocates more than the file
// describes, nor trips the engine's own assertions.
class MeshCheck {
public:
    // True when `data` can be handed to the engine; else false with `why`.
    static bool check(const char* data, std::size_t size, std::string& why);
};

} // namespace Reda
