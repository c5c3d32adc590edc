#pragma once

#include "house3d/MaterialDef.h"
#include "house3d/MeshGeometry.h"

#include <string>
#include <vector>

namespace HOUSE3D {

/// The engine side of the house meshes: manual meshes and materials by name.
///
/// The house surfaces compute their geometry and material description and
/// hand them over here; the OGRE implementation creates the engine objects,
/// tests plug in a recording fake. Every call names the object by the
/// surface's '/'-path name; the mesh's material bears the same name. The
/// house hands its backend to every surface it makes (CHouse's constructor).
class IHouseMeshBackend {
public:
    virtual ~IHouseMeshBackend() = default;

    virtual bool hasMesh(const std::string& name) const = 0;
    virtual void removeMesh(const std::string& name) = 0;
    /// Creates the manual mesh (one sub-mesh, its own vertex data, material
    /// of the same name) from the geometry; a mesh of the name must not exist.
    virtual void createMesh(const std::string& name, const MeshGeometry& geometry) = 0;
    /// Rewrites texture-coordinate set 0 of an existing mesh.
    virtual void writeTexCoords0(const std::string& name, const std::vector<Vec2>& uv) = 0;

    virtual bool hasMaterial(const std::string& name) const = 0;
    virtual void removeMaterial(const std::string& name) = 0;
    virtual void createMaterial(const std::string& name, const MaterialDef& def) = 0;
    /// Passes of technique 0; 0 when the material does not exist.
    virtual int passCount(const std::string& material) const = 0;
    /// Texture units of a pass; 0 when the pass does not exist.
    virtual int unitCount(const std::string& material, int pass) const = 0;
    /// Index of the unit with the given name in a pass, or -1.
    virtual int findUnit(const std::string& material, int pass, const std::string& unitName) const = 0;
    virtual void addUnit(const std::string& material, int pass, const TextureUnitDef& unit) = 0;
    /// Gives a unit a 2D texture; with `modulate` its colour operation
    /// becomes modulate as well.
    virtual void setUnitTexture(const std::string& material, int pass, int unit,
                                const std::string& texture, bool modulate) = 0;
    virtual void setDiffuse(const std::string& material, int pass, const Colour& colour) = 0;
    /// The size in pixels of the texture `name`: the one the engine holds,
    /// else the picture of that name in `folder` loaded as that texture.
    /// False, with the reason, when neither is there or the picture cannot
    /// be read.
    virtual bool pictureSize(const std::string& name, const std::string& folder, int& width, int& height,
                             std::string& why)
    {
        (void)folder;
        width = height = 0;
        why = "no engine holds the texture " + name;
        return false;
    }


    /// The meshes and materials of these names that exist go, as removeMesh
    /// and removeMaterial for each; an engine may take them in the order that
    /// costs it least.
    virtual void removeMeshesAndMaterials(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            if (hasMesh(name))
                removeMesh(name);
            if (hasMaterial(name))
                removeMaterial(name);
        }
    }
};

} // namespace HOUSE3D
