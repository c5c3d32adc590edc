/*
 * Defines the three unit axis vectors and the zero vector.
 */
#include "cad/Vector3.h"

namespace VorIRI {

const Vector3 Vector3::mXAxis(1.0, 0.0, 0.0);
const Vector3 Vector3::mYAxis(0.0, 1.0, 0.0);
const Vector3 Vector3::mZAxis(0.0, 0.0, 1.0);
const Vector3 Vector3::mZero(0.0, 0.0, 0.0);

} // namespace VorIRI
