/*
 * Encodes and decodes the scene collaboration messages with WireFormat and checks the values they
 * carry. Shared helpers write vectors, quaternions, textures and model records and read them back
 * in the same order. The netvalues functions bound coordinates, scales, orientations, names and
 * textures, and each message's sane() combines the checks for its fields. A received message is
 * decoded first by unpack and judged afterwards by sane(), since unpack only checks that the bytes
 * are there.
 */
#include "collab/SceneMessages.h"

#include <cmath>

#include "collab/WireFormat.h"

namespace collab {

using W = WireFormat;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// Bound on the magnitude of each coordinate and each texture value, inclusive.
constexpr float kMaxCoordinate = 1e6f;
// Largest scale accepted; scale() takes values above 0 up to this.
constexpr float kMaxScale = 1000.0f;
constexpr std::size_t kMaxNameBytes = 299;

void writeVector(yake::net::BitWriter& out, const Vector3& v)
{
    W::writeFloat(out, v.x);
    W::writeFloat(out, v.y);
    W::writeFloat(out, v.z);
}

bool readVector(yake::net::BitReader& in, Vector3& v)
{
    // Components are read x, y, z, and after a failure the earlier ones are already stored.
    return W::readFloat(in, v.x) && W::readFloat(in, v.y) && W::readFloat(in, v.z);
}

// x, y, z, w on the wire; w first in memory.
void writeQuaternion(yake::net::BitWriter& out, const Quaternion& q)
{
    W::writeFloat(out, q.x);
    W::writeFloat(out, q.y);
    W::writeFloat(out, q.z);
    W::writeFloat(out, q.w);
}

// Reads in the same x, y, z, w order as writeQuaternion; changing one without the other would swap
// components.
bool readQuaternion(yake::net::BitReader& in, Quaternion& q)
{
    return W::readFloat(in, q.x) && W::readFloat(in, q.y) && W::readFloat(in, q.z) && W::readFloat(in, q.w);
}

void writeTexture(yake::net::BitWriter& out, const SurfaceTexture& t)
{
    // Name first, then five floats, which are the 20 in kSurfaceRecordBytes.
    W::writeString(out, t.textureName);
    W::writeFloat(out, t.width);
    W::writeFloat(out, t.height);
    W::writeFloat(out, t.rotation);
    W::writeFloat(out, t.offsetU);
    W::writeFloat(out, t.offsetV);
}

bool readTexture(yake::net::BitReader& in, SurfaceTexture& t)
{
    return W::readString(in, t.textureName) && W::readFloat(in, t.width) && W::readFloat(in, t.height) &&
           W::readFloat(in, t.rotation) && W::readFloat(in, t.offsetU) && W::readFloat(in, t.offsetV);
}

void writeModel(yake::net::BitWriter& out, const SceneModelRecord& m, bool withLocked)
{
    W::writeInt32(out, m.netId);
    W::writeString(out, m.nodeName);
    writeVector(out, m.position);
    writeQuaternion(out, m.orientation);
    writeVector(out, m.scale);
    // Only the first list of scene data carries the lock state, written as int32 1 or 0.
    if (withLocked)
        W::writeInt32(out, m.locked ? 1 : 0);
}

bool readModel(yake::net::BitReader& in, SceneModelRecord& m, bool withLocked)
{
    if (!(W::readInt32(in, m.netId) && W::readString(in, m.nodeName) && readVector(in, m.position) &&
          readQuaternion(in, m.orientation) && readVector(in, m.scale)))
        return false;
    if (!withLocked)
        return true;
    std::int32_t locked = 0;
    if (!W::readInt32(in, locked))
        return false;
    m.locked = locked != 0; // any value but 0
    return true;
}

// Smallest wire size of each record of 52: ids, empty strings, the floats.
constexpr std::size_t kModelRecordBytes = 4 + 4 + 12 + 16 + 12 + 4;
// Added records have no lock int: 52 - 4 = 48 bytes.
constexpr std::size_t kAddedRecordBytes = kModelRecordBytes - 4;
// An id, an empty node name, an empty texture name and five floats: 32 bytes.
constexpr std::size_t kSurfaceRecordBytes = 4 + 4 + 4 + 20;

template <class T, class ReadOne>
bool readRecords(yake::net::BitReader& in, std::size_t minBytes, std::int32_t& count, std::vector<T>& list,
                 ReadOne readOne)
{
    if (!W::readRecordCount(in, minBytes, count))
        return false;
    // The list is resized to count default records before any is read, so a failing record returns
    // false and leaves the rest as defaults.
    list.assign(static_cast<std::size_t>(count), T());
    for (T& item : list)
        if (!readOne(item))
            return false;
    return true;
}

bool saneModel(const SceneModelRecord& m, bool resourceName)
{
    // The name check applies only when asked, which scene data does for its added records.
    if (resourceName && !netvalues::plainFileName(m.nodeName))
        return false;
    // Each scale component is checked on its own, so (1, 0, 1) fails on y.
    return netvalues::coordinate(m.position) && netvalues::orientation(m.orientation) &&
           netvalues::scale(m.scale.x) && netvalues::scale(m.scale.y) && netvalues::scale(m.scale.z);
}

} // namespace

namespace netvalues {

bool finite(float v)
{
    return std::isfinite(v);
}

bool coordinate(const Vector3& v)
{
    // NaN, infinity or a magnitude past 1e6 on any axis refuses the vector; for example, (0, 2e6,
    // 0) fails.
    for (float c : {v.x, v.y, v.z})
        if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate)
            return false;
    return true;
}

bool scale(float s)
{
    // Zero and negative scales fail; 1000 passes and 1000.5 fails.
    return std::isfinite(s) && s > 0 && s <= kMaxScale;
}

bool orientation(const Quaternion& q)
{
    for (float c : {q.w, q.x, q.y, q.z})
        if (!std::isfinite(c))
            return false;
    // The norm must be finite and positive, so an all-zero quaternion is refused even though its
    // components are finite.
    const float n = q.norm();
    return std::isfinite(n) && n > 0;
}

bool plainFileName(const std::string& name)
{
    // Accepts names of 1 to 299 bytes, other than "." or "..".
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the string
    // would stop before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool texture(const SurfaceTexture& t)
{
    // An empty texture name passes; a non-empty one must be a plain file name.
    if (!t.textureName.empty() && !plainFileName(t.textureName))
        return false;
    // Rotation and offsets share the coordinate bound.
    for (float v : {t.width, t.height, t.rotation, t.offsetU, t.offsetV})
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
            return false;
    return true;
}

} // namespace netvalues

bool c2sEvtNetClientAddMsg::pack(yake::net::BitWriter& out) const
{
    // Join key first, then user name; unpack reads them in the same order.
    W::writeString(out, joinKey);
    W::writeString(out, userName);
    return true;
}

bool c2sEvtNetClientAddMsg::unpack(yake::net::BitReader& in)
{
    return W::readString(in, joinKey) && W::readString(in, userName);
}

bool c2sEvtNetClientLeaveMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    return true;
}

bool c2sEvtNetClientLeaveMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId);
}

bool AddModelMsg::pack(yake::net::BitWriter& out) const
{
    // Here the scale is one float, where scene records carry a vector.
    W::writeInt32(out, modelId);
    W::writeInt32(out, clientId);
    W::writeString(out, resourceName);
    writeVector(out, position);
    writeQuaternion(out, orientation);
    W::writeFloat(out, scale);
    return true;
}

bool AddModelMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, modelId) && W::readInt32(in, clientId) && W::readString(in, resourceName) &&
           readVector(in, position) && readQuaternion(in, orientation) && W::readFloat(in, scale);
}

bool AddModelMsg::sane() const
{
    // Model and client ids are not checked here.
    return netvalues::plainFileName(resourceName) && netvalues::coordinate(position) &&
           netvalues::orientation(orientation) && netvalues::scale(scale);
}

bool s2cEvtAddModelConMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, localId);
    W::writeInt32(out, netId);
    return true;
}

bool s2cEvtAddModelConMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, localId) && W::readInt32(in, netId);
}

bool RemoveModelMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    return true;
}

bool RemoveModelMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId);
}

bool MoveModelMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    writeVector(out, from);
    writeVector(out, to);
    return true;
}

bool MoveModelMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && readVector(in, from) && readVector(in, to);
}

bool MoveModelMsg::sane() const
{
    return netvalues::coordinate(from) && netvalues::coordinate(to);
}

bool ScaleModelMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    W::writeFloat(out, scale);
    return true;
}

bool ScaleModelMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && W::readFloat(in, scale);
}

bool ScaleModelMsg::sane() const
{
    return netvalues::scale(scale);
}

bool RotateModelMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    writeQuaternion(out, orientation);
    return true;
}

bool RotateModelMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && readQuaternion(in, orientation);
}

bool RotateModelMsg::sane() const
{
    return netvalues::orientation(orientation);
}

bool s2cEvtClientAddSuccessMsg::pack(yake::net::BitWriter& out) const
{
    W::writeString(out, sceneName);
    W::writeInt32(out, header);
    W::writeInt32(out, upload);
    return true;
}

bool s2cEvtClientAddSuccessMsg::unpack(yake::net::BitReader& in)
{
    return W::readString(in, sceneName) && W::readInt32(in, header) && W::readInt32(in, upload);
}

// Call this after changing the lists and before pack, which refuses counts that differ from the
// list sizes.
void s2cEvtSceneDataMsg::syncCounts()
{
    modelCount = static_cast<std::int32_t>(models.size());
    addedCount = static_cast<std::int32_t>(added.size());
    surfaceCount = static_cast<std::int32_t>(surfaces.size());
}

bool s2cEvtSceneDataMsg::pack(yake::net::BitWriter& out) const
{
    // Nothing is written when a count is negative or differs from its list; for example, three
    // models with modelCount 2 give false.
    if (modelCount < 0 || static_cast<std::size_t>(modelCount) != models.size() || addedCount < 0 ||
        static_cast<std::size_t>(addedCount) != added.size() || surfaceCount < 0 ||
        static_cast<std::size_t>(surfaceCount) != surfaces.size())
        return false;
    W::writeString(out, sceneName);
    W::writeInt32(out, header);
    // Each list goes out as its count and then its records, models with the lock int and added
    // records without it.
    W::writeInt32(out, modelCount);
    for (const SceneModelRecord& m : models)
        writeModel(out, m, true);
    W::writeInt32(out, addedCount);
    for (const SceneModelRecord& m : added)
        writeModel(out, m, false);
    W::writeInt32(out, surfaceCount);
    for (const SceneSurfaceRecord& s : surfaces) {
        W::writeInt32(out, s.id);
        W::writeString(out, s.nodeName);
        writeTexture(out, s.texture);
    }
    return true;
}

bool s2cEvtSceneDataMsg::unpack(yake::net::BitReader& in)
{
    if (!(W::readString(in, sceneName) && W::readInt32(in, header)))
        return false;
    // The three lists are read in wire order, and the first failure stops the read, leaving later
    // lists and counts as they were.
    if (!readRecords(in, kModelRecordBytes, modelCount, models,
                     [&in](SceneModelRecord& m) { return readModel(in, m, true); }))
        return false;
    if (!readRecords(in, kAddedRecordBytes, addedCount, added,
                     [&in](SceneModelRecord& m) { return readModel(in, m, false); }))
        return false;
    return readRecords(in, kSurfaceRecordBytes, surfaceCount, surfaces, [&in](SceneSurfaceRecord& s) {
        return W::readInt32(in, s.id) && W::readString(in, s.nodeName) && readTexture(in, s.texture);
    });
}

bool s2cEvtSceneDataMsg::sane() const
{
    // Model node names are not name-checked, added records' names must be plain file names, and
    // surfaces are judged by their texture alone.
    for (const SceneModelRecord& m : models)
        if (!saneModel(m, false))
            return false;
    for (const SceneModelRecord& m : added)
        if (!saneModel(m, true))
            return false;
    for (const SceneSurfaceRecord& s : surfaces)
        if (!netvalues::texture(s.texture))
            return false;
    return true;
}

bool PropertyChangeMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    // The two flags go out as WireFormat flags, not as int32 values.
    W::writeFlag(out, isStatic);
    W::writeFlag(out, castShadows);
    return true;
}

bool PropertyChangeMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && W::readFlag(in, isStatic) &&
           W::readFlag(in, castShadows);
}

bool LockMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    W::writeFlag(out, lock);
    return true;
}

bool LockMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && W::readFlag(in, lock);
}

bool EvtModelTextureChangeMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, clientId);
    W::writeInt32(out, netId);
    writeTexture(out, texture);
    return true;
}

bool EvtModelTextureChangeMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, clientId) && W::readInt32(in, netId) && readTexture(in, texture);
}

bool EvtModelTextureChangeMsg::sane() const
{
    // Only the texture is judged; the ids are not checked.
    return netvalues::texture(texture);
}

} // namespace collab
