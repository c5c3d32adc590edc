#pragma once

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>

namespace yake {
namespace bulletphyics {

// Conversions between the scene's maths types and Bullet's, kept at this one seam.
inline btVector3 toBullet(const math::Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline math::Vector3 fromBullet(const btVector3& v) { return math::Vector3(v.x(), v.y(), v.z()); }
// Bullet stores x, y, z, w; the scene w first.
inline btQuaternion toBullet(const math::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline math::Quaternion fromBullet(const btQuaternion& q) { return math::Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline bool isFinite(const math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A rotation Bullet can take: finite and not of zero length (that gives NaN in its basis).
inline bool isUsableRotation(const math::Quaternion& q)
{
    const float n = q.norm();
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(n)
           && n > 1e-12f;
}

} // namespace bulletphyics
} // namespace yake
