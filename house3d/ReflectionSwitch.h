#pragma once

namespace HOUSE3D {

/// What happens to the reflection units of floors.
enum class FloorReflectionRule {
    None,
    Attach, ///< a blank unit of a textured floor takes the reflection
    Retune, ///< a reflecting unit takes the current factor
    Detach, ///< a reflecting unit is made blank
};

/// The floor reflection's strength and on/off state, apart from the engine.
class ReflectionSwitch {
public:
    /// A new strength: ignored while the reflection is not set up; clamped
    /// to [0, 1]; 0 switches it off. Without a house only the factor is
    /// stored. Returns what every floor must undergo.
    FloorReflectionRule setFactor(float x, bool setUp, bool hasHouse);
    /// The rule for one floor whose texture changed while the reflection is on.
    static FloorReflectionRule forTextureChange(bool textureEmpty, bool unitBlank);

    bool active() const { return active_; }
    float factor() const { return factor_; }

private:
    bool active_ = true;
    float factor_ = 0.5f;
};

} // namespace HOUSE3D
