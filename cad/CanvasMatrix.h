#pragma once
// A 3 x 2 affine matrix in the row-vector convention of 2D drawing APIs:
// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy. Each operation is
// prepended, so the operation added last is applied to a point first.

namespace VorIRI {

class CanvasMatrix {
public:
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;

    void translate(double x, double y);
    // Degrees; positive turns clockwise on a y-down surface.
    void rotate(double degrees);
    void scale(double sx, double sy);
    void map(double x, double y, double& outX, double& outY) const;
    bool isIdentity() const;
};

} // namespace VorIRI
