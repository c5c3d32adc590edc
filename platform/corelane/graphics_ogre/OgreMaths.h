/*
 * Converts vectors, quaternions and colours between the framework's math types and Ogre's, one
 * component at a time. Both quaternion constructors take w first, so no reordering is needed.
 * Overloading on the argument type lets callers write toOgre or fromOgre without naming the type.
 */
#pragma once

#include "platform/corelane/Color.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace yake {
namespace graphics {
namespace ogre {

inline Ogre::Vector3 toOgre(const math::Vector3& v) { return Ogre::Vector3(v.x, v.y, v.z); }
inline math::Vector3 fromOgre(const Ogre::Vector3& v) { return math::Vector3(v.x, v.y, v.z); }
inline Ogre::Quaternion toOgre(const math::Quaternion& q) { return Ogre::Quaternion(q.w, q.x, q.y, q.z); }
inline math::Quaternion fromOgre(const Ogre::Quaternion& q) { return math::Quaternion(q.w, q.x, q.y, q.z); }
inline Ogre::ColourValue toOgre(const math::Color& c) { return Ogre::ColourValue(c.r, c.g, c.b, c.a); }
inline math::Color fromOgre(const Ogre::ColourValue& c) { return math::Color(c.r, c.g, c.b, c.a); }

} // namespace ogre
} // namespace graphics
} // namespace yake
