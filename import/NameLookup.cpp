/*
 * Answers an import's name queries by linear scans over the caller's pair list, which is held by
 * reference and so must outlive the lookup; each query returns the first match in list order or a
 * fixed fallback.
 */
#include "import/NameLookup.h"

namespace Reda {

const NamePair* NameLookup::first(const std::string& type) const
{
    for (const NamePair& p : mPairs)
        if (p.type == type)
            return &p;
    return nullptr;
}

std::string NameLookup::getNewMeshName() const
{
    const NamePair* p = first("Mesh");
    return p ? p->newName : std::string("DefaultMesh.Mesh");
}

std::string NameLookup::getNewMeshFile() const
{
    const NamePair* p = first("Mesh");
    return p ? p->newPath : std::string();
}

std::string NameLookup::getNewMaterialFile() const
{
    const NamePair* p = first("MaterialFile");
    return p ? p->newName : std::string("DefaultMaterial.material");
}

std::string NameLookup::getNewMaterialPath() const
{
    const NamePair* p = first("MaterialFile");
    return p ? p->newPath : std::string();
}

std::string NameLookup::getOldMaterialPath() const
{
    const NamePair* p = first("MaterialFile");
    return p ? p->path : std::string();
}

std::string NameLookup::getNewMatName(const std::string& name) const
{
    for (const NamePair& p : mPairs)
        if (p.type == "Material" && p.name == name)
            return p.newName;
    return std::string();
}

// Matches on name alone: when a Material pair and a Texture pair share a name, whichever comes
// first in the list supplies the new name.
std::string NameLookup::getNewTextureName(const std::string& name) const
{
    for (const NamePair& p : mPairs)
        if (p.name == name)
            return p.newName;
    return std::string();
}

} // namespace Reda
