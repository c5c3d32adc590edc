#include "sceneio/BakedMaterialName.h"

#include <cstdlib>

namespace Daz {
namespace {

// Drops everything up to and including the first '-' (nothing when there is none).
std::string dropField(const std::string& s)
{
    const auto dash = s.find('-');
    return dash == std::string::npos ? s : s.substr(dash + 1);
}

} // namespace

std::string BakedMaterialName::sourceMaterial(const std::string& name)
{
    return dropField(dropField(dropField(name)));
}

std::string BakedMaterialName::indexText(const std::string& name)
{
    const std::string rest = dropField(dropField(name));
    return rest.substr(0, rest.find('-'));
}

int BakedMaterialName::subEntityIndex(const std::string& name)
{
    // Leading digits count, like the C library's reading of a decimal; the
    // value is clamped rather than overflowing.
    const long v = std::strtol(indexText(name).c_str(), nullptr, 10);
    if (v > 0x7fffffffL)
        return 0x7fffffff;
    if (v < -0x7fffffffL - 1)
        return -0x7fffffff - 1;
    return static_cast<int>(v);
}

} // namespace Daz
