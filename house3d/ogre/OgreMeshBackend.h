#pragma once

#include "house3d/IHouseMeshBackend.h"

#include <string>

namespace HOUSE3D {

class OgreEngine;

/// The house mesh backend on OGRE: manual meshes with four vertex sources
/// (position; normal; texture coordinates of sets 0 and 1) and 32-bit
/// indices, and their materials, in one resource group. Needs a running
/// engine (a render system's hardware buffers, or the default ones of a
/// headless engine), borrowed from its owner.
class OgreMeshBackend : public IHouseMeshBackend {
public:
    /// `group` empty means OGRE's default resource group.
    explicit OgreMeshBackend(OgreEngine& engine, std::string group = std::string());
    /// On an engine that another owner started (`rendering`: it has a render system).
    explicit OgreMeshBackend(bool rendering, std::string group = std::string());

    bool hasMesh(const std::string& name) const override;
    void removeMesh(const std::string& name) override;
    void createMesh(const std::string& name, const MeshGeometry& geometry) override;
    void writeTexCoords0(const std::string& name, const std::vector<Vec2>& uv) override;

    bool hasMaterial(const std::string& name) const override;
    void removeMaterial(const std::string& name) override;
    void createMaterial(const std::string& name, const MaterialDef& def) override;
    int passCount(const std::string& material) const override;
    int unitCount(const std::string& material, int pass) const override;
    int findUnit(const std::string& material, int pass, const std::string& unitName) const override;
    void addUnit(const std::string& material, int pass, const TextureUnitDef& unit) override;
    void setUnitTexture(const std::string& material, int pass, int unit, const std::string& texture,
                        bool modulate) override;
    void setDiffuse(const std::string& material, int pass, const Colour& colour) override;
    bool pictureSize(const std::string& name, const std::string& folder, int& width, int& height,
                     std::string& why) override;
    void removeMeshesAndMaterials(const std::vector<std::string>& names) override;

private:
    bool rendering_ = false;
    std::string group_;
};

} // namespace HOUSE3D
