#pragma once

#include <optional>
#include <string>
#include <vector>

namespace HOUSE3D {

/// An RGBA colour.
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

/// One texture unit of a pass.
struct TextureUnitDef {
    std::string name;    ///< the unit's own name ("rendertexture", "lightmap"), may be empty
    std::string texture; ///< 2D texture name; empty leaves the unit without texture
    int coordSet = 0;
    bool blank = false;       ///< a unit that receives its texture later (render target)
    bool modulate = false;    ///< colour operation modulate
    bool anisotropic = false; ///< wrap addressing with anisotropic filtering
};

enum class SceneBlend { Replace, Additive, DestColourZero };

/// One pass of technique 0.
struct PassDef {
    bool cullNone = false;
    bool lightingOff = false;
    std::optional<Colour> ambient, diffuse, specular, selfIllumination;
    SceneBlend blend = SceneBlend::Replace;
    bool depthWrite = true;
    bool oncePerPointLight = false;
    std::string vertexProgram;
    std::string fragmentProgram;
    bool depthBias = false;
    float constantBias = 0, slopeScaleBias = 0;
    std::vector<TextureUnitDef> units;
};

/// A house material: technique 0 with its passes.
struct MaterialDef {
    bool cullNone = false; ///< material-wide: both sides drawn
    std::vector<PassDef> passes;
};

} // namespace HOUSE3D
