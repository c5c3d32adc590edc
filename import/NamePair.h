#pragma once

#include <string>

namespace Reda {

// One file or name of an import. The import lists them; the caller fills in
// the new name and new path; the import then writes everything accordingly.
struct NamePair {
    std::string name;    // file name, or material name, in the source
    std::string newName; // filled by the caller: the name it is written under
    std::string type;    // "Mesh", "MaterialFile", "Material", "Texture",
                         // "AnimTexture", "CubicTexture" or "Picture"
    std::string path;    // folder holding the source file
    std::string newPath; // filled by the caller: folder to write it to
    std::string kind;    // "File" (copied or rewritten) or "Name" (a material name)
};

// A pair as an import lists it: no new name or new path yet.
inline NamePair makeNamePair(const std::string& name, const std::string& type, const std::string& path,
                             const std::string& kind)
{
    NamePair p;
    p.name = name;
    p.type = type;
    p.path = path;
    p.kind = kind;
    return p;
}

} // namespace Reda
