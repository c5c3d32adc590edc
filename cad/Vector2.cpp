/*
 * Defines the named constant vectors and the Vector2 operations using cmath or algorithm: length,
 * normalising, componentwise min and max, and stream output.
 */
#include "cad/Vector2.h"

#include <algorithm>
#include <cmath>

namespace VorIRI {

const Vector2 Vector2::ZERO(0.0, 0.0);
const Vector2 Vector2::UNIT_X(1.0, 0.0);
const Vector2 Vector2::UNIT_Y(0.0, 1.0);
const Vector2 Vector2::NEGATIVE_UNIT_X(-1.0, 0.0);
const Vector2 Vector2::NEGATIVE_UNIT_Y(0.0, -1.0);
const Vector2 Vector2::UNIT_SCALE(1.0, 1.0);

double Vector2::length() const { return std::sqrt(squaredLength()); }

double Vector2::normalise()
{
    const double len = length();
    // Lengths of 1e-8 or less leave the vector as it is, avoiding a division by almost zero; the
    // length is returned either way.
    if (len > 1e-8) {
        x /= len;
        y /= len;
    }
    return len;
}

Vector2 Vector2::normalisedCopy() const
{
    Vector2 copy = *this;
    copy.normalise();
    return copy;
}

void Vector2::makeFloor(const Vector2& v)
{
    // Componentwise: (3, 1) floored with (2, 5) gives (2, 1).
    x = std::min(x, v.x);
    y = std::min(y, v.y);
}

void Vector2::makeCeil(const Vector2& v)
{
    x = std::max(x, v.x);
    y = std::max(y, v.y);
}

std::ostream& operator<<(std::ostream& out, const Vector2& v)
{
    return out << "Vector2(" << v.x << ", " << v.y << ")";
}

} // namespace VorIRI
