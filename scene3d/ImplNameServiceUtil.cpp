/*
 * Converts between plain and baked mesh names by inserting or removing "_bake" before the
 * extension. It also asks the resource library for a mesh's description file.
 */
#include "scene3d/ImplNameServiceUtil.h"

#include "resource_library/ResourceMag.h"

namespace {

// A name split at its last '.'; without one, base and extension are both the name.
void split(const std::string& name, std::string& base, std::string& extension)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        base = extension = name;
        return;
    }
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
}

} // namespace

std::string ImplNameServiceUtil::getBakedMeshFromMesh(const std::string& name)
{
    std::string base, extension;
    split(name, base, extension);
    // For example, "chair.mesh" becomes "chair_bake.mesh", while "chair", which has no dot,
    // becomes "chair_bake.chair".
    return base + "_bake." + extension;
}

std::string ImplNameServiceUtil::getMeshFromBakedMesh(const std::string& name)
{
    std::string base, extension;
    split(name, base, extension);
    // The last "_bake" in the base is cut along with anything after it, so "chair_bake.mesh" gives
    // "chair.mesh". A base without "_bake" returns the name unchanged.
    const std::size_t at = base.rfind("_bake");
    if (at == std::string::npos)
        return name;
    return base.substr(0, at) + "." + extension;
}

std::string ImplNameServiceUtil::getMeshDesc(const std::string& meshName)
{
    return ResourceMag::Instance()->getDescFile(meshName);
}
