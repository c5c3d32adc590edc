#pragma once

#include "import/NamePair.h"

#include <string>
#include <vector>

namespace Reda {

// The lookups of an import over the caller's filled-in pair list.
class NameLookup {
public:
    explicit NameLookup(const std::vector<NamePair>& pairs) : mPairs(pairs) {}

    // New name of the first "Mesh" pair, else "DefaultMesh.Mesh".
    std::string getNewMeshName() const;
    // New path of the first "Mesh" pair, else "".
    std::string getNewMeshFile() const;
    // New name of the first "MaterialFile" pair, else "DefaultMaterial.material".
    std::string getNewMaterialFile() const;
    // New path of the first "MaterialFile" pair, else "".
    std::string getNewMaterialPath() const;
    // Path of the first "MaterialFile" pair, else "".
    std::string getOldMaterialPath() const;
    // New name of the first "Material" pair called `name`, else "".
    std::string getNewMatName(const std::string& name) const;
    // New name of the first pair of any type called `name`, else "".
    std::string getNewTextureName(const std::string& name) const;

    const std::vector<NamePair>& pairs() const { return mPairs; }

private:
    const NamePair* first(const std::string& type) const;

    const std::vector<NamePair>& mPairs;
};

} // namespace Reda
