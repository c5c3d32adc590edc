/*
 * Defines Real as float and a 3D vector with componentwise arithmetic, dot and cross products,
 * length and normalisation, plus shared constant vectors. The binary operators return new values.
 * Only the compound assignments and normalise change the object.
 */
#pragma once

#include <cmath>

namespace yake {
namespace math {

using Real = float;

// A 3D vector of the scene: x to the side, y up, z towards the viewer.
class Vector3
{
public:
    Real x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(Real ax, Real ay, Real az) : x(ax), y(ay), z(az) {}
    explicit constexpr Vector3(Real s) : x(s), y(s), z(s) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(Real s) const { return {x * s, y * s, z * s}; }
    // Multiplies component by component; it is neither a dot nor a cross product. (1,2,3)*(2,0,1)
    // gives (2,0,3).
    constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    // There is no zero check, so dividing by 0 follows float rules and yields infinity or NaN.
    constexpr Vector3 operator/(Real s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(Real s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr Real dotProduct(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 crossProduct(const Vector3& o) const
    {
        // Right-handed. UNIT_X cross UNIT_Y: the first two terms are 0*0-0*1 = 0 and 0*0-1*0 = 0,
        // and the last is 1*1-0*0 = 1, giving UNIT_Z.
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    Real length() const { return std::sqrt(dotProduct(*this)); }
    // Skips the square root, which suits comparing lengths.
    constexpr Real squaredLength() const { return dotProduct(*this); }

    // Scales the vector to length 1 and returns its former length; a zero vector stays zero.
    Real normalise()
    {
        // (3,0,4) has length 5 and becomes (0.6, 0, 0.8), and 5 is returned.
        const Real len = length();
        if (len > Real(0)) {
            x /= len; y /= len; z /= len;
        }
        return len;
    }
    Vector3 normalisedCopy() const { Vector3 v(*this); v.normalise(); return v; }

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
    static const Vector3 UNIT_SCALE;
};

// Lets the scalar come first, as in 2 * v.
inline constexpr Vector3 operator*(Real s, const Vector3& v) { return v * s; }

inline const Vector3 Vector3::ZERO{0, 0, 0};
inline const Vector3 Vector3::UNIT_X{1, 0, 0};
inline const Vector3 Vector3::UNIT_Y{0, 1, 0};
inline const Vector3 Vector3::UNIT_Z{0, 0, 1};
inline const Vector3 Vector3::UNIT_SCALE{1, 1, 1};

} // namespace math
} // namespace yake
