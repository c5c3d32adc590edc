#pragma once

#include <cmath>

namespace HOUSE3D {

/// A point or vector of the scene, single precision (scene units).
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    /// Unit vector, or the zero vector when this one has no usable length.
    Vec3 normalisedOrZero() const
    {
        const float l = length();
        if (!(l > 1e-20f) || !std::isfinite(l))
            return {};
        return {x / l, y / l, z / l};
    }
};

/// A texture coordinate pair.
struct Vec2 {
    float u = 0.0f;
    float v = 0.0f;

    bool operator==(const Vec2& o) const { return u == o.u && v == o.v; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
};

} // namespace HOUSE3D
