#pragma once

#include <optional>
#include <string>

namespace HOUSE3D {

/// The values of the texture adjustment dialog and their rules, apart from
/// the widgets: lengths in metres with an optional fixed proportion, a
/// rotation in degrees, shifts in metres relative to the current offsets.
class TextureAdjustValues {
public:
    static constexpr float kUnitsPerMetre = 62.5f;
    static constexpr float kMaxLength = 100.0f;
    static constexpr float kMaxRotation = 365.0f;

    enum Box { None, Horizontal, Vertical };

    /// The boxes' texts in exchange order: 1005, 1006, 1007, 1009, 1008, 1010.
    struct Texts {
        std::string horizontal, vertical, rotation;
        bool keepProportion = true;
        std::string shiftU, shiftV;
    };

    float horizontal = 0.4f;
    float vertical = 0.4f;
    float rotation = 0.0f;
    bool keepProportion = true;
    float shiftU = 0.0f;
    float shiftV = 0.0f;
    float proportion = 1.0f;
    Box active = None;

    /// Presets from a part's transform in scene units.
    void presetFromPart(float width, float height, float rotationDegrees);
    /// Reads the boxes in order; stops at the first box that holds no number
    /// (its field keeps its value) and names it in `bad`.
    bool readAll(const Texts& texts, std::string* bad = nullptr);
    /// The horizontal box changed: with the proportion kept and the
    /// horizontal box active, the text for the vertical box; nothing when the
    /// proportion is not finite and positive or the read failed.
    std::optional<std::string> horizontalChanged(const Texts& texts);
    std::optional<std::string> verticalChanged(const Texts& texts);
    /// OK: reads the boxes, refuses a length not above 0 or above 100 m
    /// (reason in `why`), clamps the rotation to [-365, 365].
    bool accept(const Texts& texts, std::string* why = nullptr);
    /// The part's new transform in scene units from its current offsets.
    void applyToPart(float currentU, float currentV, float& width, float& height, float& rotationDegrees,
                     float& offsetU, float& offsetV) const;

    /// "%f" of a value, in the C locale.
    static std::string format(float value);
    /// A whole text as a finite number.
    static bool parse(const std::string& text, float& value);
};

} // namespace HOUSE3D
