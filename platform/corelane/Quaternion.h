#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace math {

// A rotation as a unit quaternion; constructors and storage take w first.
class Quaternion
{
public:
    Real w = 1, x = 0, y = 0, z = 0;

    constexpr Quaternion() = default;
    constexpr Quaternion(Real aw, Real ax, Real ay, Real az) : w(aw), x(ax), y(ay), z(az) {}

    // The rotation by angle (radians) about axis (taken as unit length).
    static Quaternion fromAngleAxis(Real radians, const Vector3& axis);

    Quaternion operator*(const Quaternion& o) const;
    // Rotates v by this quaternion.
    Vector3 operator*(const Vector3& v) const;
    constexpr bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    constexpr Real dot(const Quaternion& o) const { return w * o.w + x * o.x + y * o.y + z * o.z; }
    constexpr Real norm() const { return dot(*this); }
    // Scales to unit length and returns the former norm; a zero quaternion becomes IDENTITY.
    Real normalise();
    // The inverse rotation (conjugate over norm); a zero quaternion gives ZERO.
    Quaternion inverse() const;

    static const Quaternion IDENTITY;
    static const Quaternion ZERO;
};

inline const Quaternion Quaternion::IDENTITY{1, 0, 0, 0};
inline const Quaternion Quaternion::ZERO{0, 0, 0, 0};

} // namespace math
} // namespace yake
