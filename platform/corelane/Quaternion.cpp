/*
 * Implements quaternion rotation: building one from an angle and axis, composing two, rotating a
 * vector, and normalising or inverting with a fallback for a zero quaternion.
 */
#include "platform/corelane/Quaternion.h"

#include <cmath>

namespace yake {
namespace math {

Quaternion Quaternion::fromAngleAxis(Real radians, const Vector3& axis)
{
    // Only half the angle goes into the components. A quarter turn (pi/2) about UNIT_Y gives w =
    // cos(pi/4) ≈ 0.707 and y ≈ 0.707.
    const Real half = radians * Real(0.5);
    const Real s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

Quaternion Quaternion::operator*(const Quaternion& o) const
{
    // This is the Hamilton product. The result rotates by o first and then by this quaternion.
    return {w * o.w - x * o.x - y * o.y - z * o.z,
            w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x};
}

Vector3 Quaternion::operator*(const Vector3& v) const
{
    // v' = v + 2w(q x v) + 2 q x (q x v), with q the vector part.
    const Vector3 q(x, y, z);
    const Vector3 uv = q.crossProduct(v);
    const Vector3 uuv = q.crossProduct(uv);
    return v + uv * (Real(2) * w) + uuv * Real(2);
}

Real Quaternion::normalise()
{
    // norm() is the squared length, which is why normalising divides by its square root.
    const Real n = norm();
    if (n > Real(0)) {
        const Real f = Real(1) / std::sqrt(n);
        w *= f; x *= f; y *= f; z *= f;
    } else {
        *this = IDENTITY;
    }
    return n;
}

Quaternion Quaternion::inverse() const
{
    // The inverse is the conjugate divided by the squared norm. For a unit quaternion it equals
    // the conjugate.
    const Real n = norm();
    if (n > Real(0)) {
        const Real inv = Real(1) / n;
        return {w * inv, -x * inv, -y * inv, -z * inv};
    }
    return ZERO;
}

} // namespace math
} // namespace yake
