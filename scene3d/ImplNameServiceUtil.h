#pragma once

#include "sceneio/NameServiceUtil.h"

// Baked and plain mesh names, and mesh descriptions from the library.
class ImplNameServiceUtil : public Daz::NameServiceUtil
{
public:
    std::string getMeshFromBakedMesh(const std::string& name) override;
    std::string getBakedMeshFromMesh(const std::string& name) override;
    std::string getMeshDesc(const std::string& meshName) override;
};
