#pragma once

#include "house3d/Vec3.h"

#include <map>
#include <string>
#include <vector>

namespace HOUSE3D {

/// A background-wall panel's outline: group number -> polygon number ->
/// open point list on the face; polygon 0 of a group is its outer boundary,
/// polygons 1 onward its holes.
using PanelOutline = std::map<int, std::map<int, std::vector<Vec3>>>;

/// A textured surface of the 3D house (wall face, background-wall panel,
/// edge face, floor or ceiling): one engine mesh and one material, both
/// under the surface's '/'-path name. The house reaches every surface only
/// through this interface.
class CMesh {
public:
    virtual std::string getTextureName() const = 0;
    virtual std::string getName() const = 0;
    /// Stores the name and puts it on unit 0 of the texture pass.
    virtual void setTextureName(const std::string& name) = 0;
    /// Hooks the light map base name + ".jpg" into the material.
    virtual void setLightMap(const std::string& baseName) = 0;
    /// Tile size in scene units; (0, 0) changes nothing. Call
    /// updateTextureCoords afterwards.
    virtual void setTextureSize(float width, float height) = 0;
    virtual float getTextureWidth() const = 0;
    virtual float getTextureHeight() const = 0;
    virtual void setTextureRotation(float degrees) = 0;
    virtual void setTextureOffset(float u, float v) = 0;
    virtual void setDiffuse(float r, float g, float b, float a) = 0;
    virtual float getTextureOffsetU() const = 0;
    virtual float getTextureOffsetV() const = 0;
    virtual float getTextureRotation() const = 0;
    virtual std::string getLightMapName() const = 0;
    /// Rewrites texture-coordinate set 0 from repeat, offset and rotation.
    virtual void updateTextureCoords() = 0;
    virtual Vec3 getNormal() const { return {}; }
    /// Whether the points lie on this surface; may remove points from the list.
    virtual bool containsPoints(std::vector<Vec3>& points) = 0;
    virtual bool hasLightMap() const = 0;
    /// Wall faces only: adds and builds a background-wall panel.
    virtual void addBackgroundWall(const PanelOutline& outline, float x1, float y1, float z1, float x2,
                                   float y2, float z2) = 0;
    /// Wall faces only: deletes one background-wall panel.
    virtual void removeBackgroundWall(int panelIndex) = 0;
    virtual ~CMesh() = default;
};

} // namespace HOUSE3D
