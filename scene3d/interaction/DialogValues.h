#pragma once

// What the model dialogs hand back and which of their values the 3D view's
// commands apply: angles are held in [-365, 365] degrees, a scale must be
// positive, heights are given in metres.

namespace interaction {

constexpr float kAngleLimit = 365.0f;

// The horizontal rotate dialog: clockwise degrees, held in range, negated.
float horizontalRotateValue(float angle);

// The vertical rotate dialog: the upward angle negated and held in range;
// the downward angle held in range.
struct VerticalRotateValues
{
    float up = 0;
    float down = 0;
};
VerticalRotateValues verticalRotateValues(float up, float down);
// The angle the vertical rotate command turns by: the upward one when it is
// not 0, else the downward one.
float verticalRotateAngle(const VerticalRotateValues& values);

// The two-angle dialog: an angle turns the model only when it is not 0 and
// lies in [-365, 365].
bool rotateAngleApplies(float angle);

// A scale from the property dialog is applied only when positive: 0 would
// collapse the model for good (scales multiply) and a negative one mirrors it.
bool scaleApplies(float scale);

// Metres of the height dialog to scene units and back.
float metresToUnits(float metres);
float unitsToMetres(float units);

} // namespace interaction
