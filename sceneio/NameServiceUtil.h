#pragma once

#include <string>

namespace Daz {

// Mesh-name services the program gives the scene port; the port never owns it.
class NameServiceUtil
{
public:
    virtual ~NameServiceUtil() = default;
    // Baked mesh name to plain mesh name.
    virtual std::string getMeshFromBakedMesh(const std::string& name) = 0;
    // Plain mesh name to baked mesh name.
    virtual std::string getBakedMeshFromMesh(const std::string& name) = 0;
    // The mesh's description file; empty when it has none.
    virtual std::string getMeshDesc(const std::string& meshName) = 0;
};

} // namespace Daz
