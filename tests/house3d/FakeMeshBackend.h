/*
 * Stands in for the engine behind IHouseMeshBackend: meshes and materials handed over are kept in
 * two public maps keyed by name, so tests can inspect and count them directly. Texture-unit calls
 * read and change the stored material's passes, and pictureSize answers from the pictures map a
 * test fills beforehand. Removing an absent name does nothing, while calls that reach into a
 * missing mesh, material, pass or unit throw std::out_of_range from at().
 */
#pragma once

#include "house3d/IHouseMeshBackend.h"

#include <map>
#include <utility>
#include <string>

// A mesh backend that keeps what the surfaces hand over, for headless tests.
class FakeMeshBackend : public HOUSE3D::IHouseMeshBackend {
public:
    std::map<std::string, HOUSE3D::MeshGeometry> meshes;
    std::map<std::string, HOUSE3D::MaterialDef> materials;

    bool hasMesh(const std::string& n) const override { return meshes.count(n) > 0; }
    void removeMesh(const std::string& n) override { meshes.erase(n); }
    void createMesh(const std::string& n, const HOUSE3D::MeshGeometry& g) override { meshes[n] = g; }
    void writeTexCoords0(const std::string& n, const std::vector<HOUSE3D::Vec2>& uv) override
    {
        meshes.at(n).uv0 = uv;
    }
    bool hasMaterial(const std::string& n) const override { return materials.count(n) > 0; }
    void removeMaterial(const std::string& n) override { materials.erase(n); }
    void createMaterial(const std::string& n, const HOUSE3D::MaterialDef& s) override { materials[n] = s; }
    int passCount(const std::string& m) const override
    {
        const auto it = materials.find(m);
        return it == materials.end() ? 0 : static_cast<int>(it->second.passes.size());
    }
    int unitCount(const std::string& m, int pass) const override
    {
        // A pass at or past the pass count, or an unknown material, gives 0 units.
        return pass < passCount(m) ? static_cast<int>(materials.at(m).passes[pass].units.size()) : 0;
    }
    int findUnit(const std::string& m, int pass, const std::string& unitName) const override
    {
        for (int i = 0; i < unitCount(m, pass); ++i)
            if (materials.at(m).passes[pass].units[i].name == unitName)
                return i;
        // -1 means no unit of that name exists in the pass.
        return -1;
    }
    void addUnit(const std::string& m, int pass, const HOUSE3D::TextureUnitDef& u) override
    {
        materials.at(m).passes.at(pass).units.push_back(u);
    }
    void setUnitTexture(const std::string& m, int pass, int unit, const std::string& texture,
                        bool modulate) override
    {
        auto& u = materials.at(m).passes.at(pass).units.at(unit);
        u.texture = texture;
        // modulate is only ever switched on: once true, a later call with false leaves it true.
        u.modulate = u.modulate || modulate;
    }
    void setDiffuse(const std::string& m, int pass, const HOUSE3D::Colour& c) override
    {
        materials.at(m).passes.at(pass).diffuse = c;
    }

    // Pictures the engine holds, by name, with their sizes in pixels.
    bool pictureSize(const std::string& n, const std::string&, int& w, int& h, std::string& why) override
    {
        // The second argument is ignored; a missing picture gives 0 by 0, a reason in why, and
        // false.
        const auto it = pictures.find(n);
        w = it == pictures.end() ? 0 : it->second.first;
        h = it == pictures.end() ? 0 : it->second.second;
        if (it == pictures.end())
            why = "no picture " + n;
        return it != pictures.end();
    }
    std::map<std::string, std::pair<int, int>> pictures;

    // Test helper outside the interface; it throws if the material or the pass is absent.
    const HOUSE3D::PassDef& pass(const std::string& m, int p) const { return materials.at(m).passes.at(p); }
};
