#pragma once

namespace VorIRI {

// Exported by the library for its callers; holds nothing.
class Wall {
};

} // namespace VorIRI
