/*
 * Declares a 2D vector of doubles with componentwise arithmetic against vectors and scalars,
 * geometric helpers and named constant directions.
 */
#pragma once
// A 2D vector of doubles with the usual value arithmetic.

#include <ostream>

namespace VorIRI {

class Vector2 {
public:
    double x = 0.0;
    double y = 0.0;

    Vector2() = default;
    Vector2(double fX, double fY) : x(fX), y(fY) {}
    explicit Vector2(double scalar) : x(scalar), y(scalar) {}
    explicit Vector2(const int values[2]) : x(values[0]), y(values[1]) {}
    explicit Vector2(const double values[2]) : x(values[0]), y(values[1]) {}

    // Any index other than 0 selects y.
    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }

    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }

    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    // Componentwise: a zero component of v gives infinity or NaN, as double division does.
    Vector2 operator/(const Vector2& v) const { return {x / v.x, y / v.y}; }
    Vector2 operator*(double s) const { return {x * s, y * s}; }
    Vector2 operator/(double s) const
    {
        // Multiplies by the reciprocal, one division instead of two; results can differ from
        // dividing each component in the last bit.
        const double inverse = 1.0 / s;
        return {x * inverse, y * inverse};
    }
    Vector2 operator+(double s) const { return {x + s, y + s}; }
    Vector2 operator-(double s) const { return {x - s, y - s}; }
    Vector2 operator-() const { return {-x, -y}; }

    Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    Vector2& operator*=(const Vector2& v) { x *= v.x; y *= v.y; return *this; }
    Vector2& operator/=(const Vector2& v) { x /= v.x; y /= v.y; return *this; }
    Vector2& operator+=(double s) { x += s; y += s; return *this; }
    Vector2& operator-=(double s) { x -= s; y -= s; return *this; }
    Vector2& operator*=(double s) { x *= s; y *= s; return *this; }
    Vector2& operator/=(double s)
    {
        const double inverse = 1.0 / s;
        x *= inverse;
        y *= inverse;
        return *this;
    }

    double length() const;
    double squaredLength() const { return x * x + y * y; }
    double dotProduct(const Vector2& v) const { return x * v.x + y * v.y; }
    // The z part of the 3D cross product: (1, 0) with (0, 1) gives 1, positive when v lies
    // counter-clockwise in a y-up frame.
    double crossProduct(const Vector2& v) const { return x * v.y - y * v.x; }
    // Scales to length 1 when longer than 1e-8; returns the former length.
    double normalise();
    Vector2 normalisedCopy() const;
    Vector2 midPoint(const Vector2& v) const { return {(x + v.x) * 0.5, (y + v.y) * 0.5}; }
    // Both components must be smaller, so this is no total order: (1, 5) and (2, 3) compare
    // neither less nor greater.
    bool operator<(const Vector2& v) const { return x < v.x && y < v.y; }
    bool operator>(const Vector2& v) const { return x > v.x && y > v.y; }
    void makeFloor(const Vector2& v);
    void makeCeil(const Vector2& v);
    // Turns 90 degrees counter-clockwise in a y-up frame: (1, 0) gives (0, 1).
    Vector2 perpendicular() const { return {-y, x}; }
    // A squared length under 1e-12 means a length under 1e-6.
    bool isZeroLength() const { return squaredLength() < 1e-12; }
    // Mirrors across the line perpendicular to normal, which the formula takes to be unit length:
    // (1, -1) with normal (0, 1) gives (1, 1).
    Vector2 reflect(const Vector2& normal) const { return *this - normal * (2.0 * dotProduct(normal)); }

    static const Vector2 ZERO;
    static const Vector2 UNIT_X;
    static const Vector2 UNIT_Y;
    static const Vector2 NEGATIVE_UNIT_X;
    static const Vector2 NEGATIVE_UNIT_Y;
    static const Vector2 UNIT_SCALE;
};

// Lets the scalar come first: 2.0 * v equals v * 2.0.
inline Vector2 operator*(double s, const Vector2& v) { return v * s; }
std::ostream& operator<<(std::ostream& out, const Vector2& v);

} // namespace VorIRI
