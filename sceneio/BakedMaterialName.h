#pragma once

#include <string>

namespace Daz {

// A material baked for one sub-entity is named "<a>-<b>-<index>-<source>":
// three fields, each followed by '-', then the material it was baked from.
// Both readers cut at '-' from the left, so a name with fewer dashes reads
// as much as it has.
class BakedMaterialName
{
public:
    // What follows the third '-' (the source material's name).
    static std::string sourceMaterial(const std::string& name);
    // What stands between the second and the third '-'.
    static std::string indexText(const std::string& name);
    // indexText read as a decimal integer; text that is no number reads as 0.
    static int subEntityIndex(const std::string& name);
};

} // namespace Daz
