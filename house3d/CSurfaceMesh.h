#pragma once

#include "house3d/CMesh.h"
#include "house3d/MaterialDef.h"
#include "house3d/MeshGeometry.h"
#include "house3d/TextureTransform.h"

#include <cstdint>
#include <map>
#include <utility>

namespace Tessel {
struct SubMeshData;
}

namespace HOUSE3D {

class IHouseMeshBackend;

/// Minimum and maximum corner of a box.
using CornerBox = std::pair<Vec3, Vec3>;

/// The state and behaviour the four house surfaces share: texture settings,
/// the geometry record of the last build and its upload through the mesh
/// backend. The classes add their outline, their material and their
/// light-map hook.
class CSurfaceMesh : public CMesh {
public:
    std::string getTextureName() const override { return textureName_; }
    std::string getName() const override { return name_; }
    void setTextureName(const std::string& name) override;
    void setTextureSize(float width, float height) override;
    float getTextureWidth() const override;
    float getTextureHeight() const override;
    void setTextureRotation(float degrees) override { transform_.rotation = degrees; }
    void setTextureOffset(float u, float v) override;
    void setDiffuse(float r, float g, float b, float a) override;
    float getTextureOffsetU() const override { return transform_.uOffset; }
    float getTextureOffsetV() const override { return transform_.vOffset; }
    float getTextureRotation() const override { return transform_.rotation; }
    std::string getLightMapName() const override { return lightMapName_; }
    void updateTextureCoords() override;
    Vec3 getNormal() const override { return normal_; }
    bool hasLightMap() const override { return !lightMapName_.empty(); }
    void addBackgroundWall(const PanelOutline&, float, float, float, float, float, float) override {}
    void removeBackgroundWall(int) override {}
    ~CSurfaceMesh() override;

    /// The engine side this surface uploads to; null (the default) builds
    /// geometry only. Borrowed: the backend outlives the surface. Parts the
    /// surface makes later get the same backend.
    virtual void setBackend(class IHouseMeshBackend* backend) { backend_ = backend; }
    class IHouseMeshBackend* backend() const { return backend_; }

    /// The geometry of the last build (empty before, or when unbuilt).
    const MeshGeometry& geometry() const { return geometry_; }
    /// Whether the last build made an engine mesh: a surface without
    /// vertices or triangles stays unbuilt and is not registered.
    bool isBuilt() const { return built_; }
    const TextureTransform& textureTransform() const { return transform_; }
    int getOrientationMode() const { return mode_; }
    const std::vector<Vec3>& getVertices() const { return vertices_; }
    const std::vector<std::uint32_t>& getIndices() const { return indices_; }
    const std::vector<Vec2>& getLightMapCoords() const { return lightMapCoords_; }
    const std::string& getSpareString() const { return spare_; }
    /// The first vertex, or the zero vector without vertices.
    Vec3 getFirstPoint() const { return vertices_.empty() ? Vec3() : vertices_.front(); }

protected:
    CSurfaceMesh() = default;
    CSurfaceMesh(const CSurfaceMesh&) = delete;
    CSurfaceMesh& operator=(const CSurfaceMesh&) = delete;

    /// Builds geometry and material from the vertices and indices and
    /// uploads them; false (unbuilt) when there is nothing to build.
    bool buildSurface();
    /// The pass that carries the texture and the diffuse colour.
    virtual int texturePass() const { return 0; }
    /// Sets min_, max_ and mode_ before the texture coordinates are made.
    virtual void prepareBounds();
    virtual MaterialDef materialDef() const = 0;

    /// Copies the fields every surface restores from a record.
    void restoreCommon(const Tessel::SubMeshData& record);
    /// Writes the fields every surface saves into a record; its four corner
    /// maps are emptied for the class to fill.
    void saveCommon(Tessel::SubMeshData& record) const;
    /// Boxes from a record's first and second corner maps, walked in step
    /// (raw: the raw corner maps), keyed by the first map's keys.
    static std::map<int, CornerBox> recordBoxes(const Tessel::SubMeshData& record, bool raw);
    /// Whether a record's box maps pair up and hold box 0, the whole surface
    /// that the point test reads.
    static bool hasWholeBox(const Tessel::SubMeshData& record);
    /// The filtering point test on boxes (box 0 the whole surface, further
    /// boxes its openings), comparing axes a and b (0 x, 1 y, 2 z).
    static bool filterPoints(std::vector<Vec3>& points, const std::map<int, CornerBox>& boxes, int a, int b);
    /// Hooks a light map into `pass`: the first one adds a unit on
    /// texture-coordinate set 1, later ones retarget the unit named
    /// `unitName`, or else unit `unit` (-1: the last), and make it modulate.
    /// Nothing changes without a material.
    void hookLightMap(const std::string& baseName, int pass, int unit, const std::string& unitName = {});
    /// The light-map unit of a material built with a light-map name.
    TextureUnitDef lightMapUnit(const std::string& unitName = {}) const;
    /// Removes the engine mesh and material of this surface's name.
    void removeEngineObjects();
    /// The backend, when one is installed and the material exists.
    class IHouseMeshBackend* materialBackend() const;
    /// The texture pass of a wall or panel material: 2 when it has at least
    /// 3 passes, else 0.
    int wallTexturePass() const;

    class IHouseMeshBackend* backend_ = nullptr;
    std::string name_;
    std::string textureName_;
    std::string lightMapName_;
    std::string spare_;
    TextureTransform transform_;
    std::vector<Vec2> lightMapCoords_;
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Vec3> vertexNormals_;
    Vec3 normal_;
    Vec3 min_{0, 0, 0};
    Vec3 max_{1, 1, 1};
    int mode_ = 0;
    bool built_ = false;
    MeshGeometry geometry_;
};

} // namespace HOUSE3D
