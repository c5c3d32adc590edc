/*
 * Implements the affine matrix operations. Each translate, rotate or scale multiplies the new
 * operation onto the near side of the current matrix, so it acts on a point before the operations
 * added earlier.
 */
#include "cad/CanvasMatrix.h"

#include <cmath>

namespace VorIRI {

void CanvasMatrix::translate(double x, double y)
{
    // Example: after scale(2, 2), translate(1, 0) adds 2 to dx, so the point (0, 0) maps to (2,
    // 0).
    dx += x * m11 + y * m21;
    dy += x * m12 + y * m22;
}

void CanvasMatrix::rotate(double degrees)
{
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    // Example: from identity, rotate(90) gives m11 = 0, m12 = 1, m21 = -1, m22 = 0, so (1, 0) maps
    // to (0, 1).
    const double a11 = c * m11 + s * m21;
    const double a12 = c * m12 + s * m22;
    const double a21 = -s * m11 + c * m21;
    const double a22 = -s * m12 + c * m22;
    m11 = a11;
    m12 = a12;
    m21 = a21;
    m22 = a22;
}

void CanvasMatrix::scale(double sx, double sy)
{
    m11 *= sx;
    m12 *= sx;
    m21 *= sy;
    m22 *= sy;
}

void CanvasMatrix::map(double x, double y, double& outX, double& outY) const
{
    outX = m11 * x + m21 * y + dx;
    outY = m12 * x + m22 * y + dy;
}

bool CanvasMatrix::isIdentity() const
{
    // Exact comparison: a rotation by 360 degrees leaves small sine and cosine errors, so the
    // result is no longer reported as identity.
    return m11 == 1.0 && m12 == 0.0 && m21 == 0.0 && m22 == 1.0 && dx == 0.0 && dy == 0.0;
}

} // namespace VorIRI
