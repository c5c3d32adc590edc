#pragma once
// Three doubles; carries polyline vertices into the model.

namespace VorIRI {

class Vector3 {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3() = default;
    Vector3(double fX, double fY, double fZ) : x(fX), y(fY), z(fZ) {}

    static const Vector3 mXAxis;
    static const Vector3 mYAxis;
    static const Vector3 mZAxis;
    static const Vector3 mZero;
};

} // namespace VorIRI
