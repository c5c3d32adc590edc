#pragma once

#include "scene3d/physics/CollisionEntity.h"
#include "scene3d/physics/MeshBuffers.h"

#include <string>

namespace Ogre {
class Mesh;
}

namespace yake {
namespace bulletphyics {

// Copies a mesh's position buffers and index buffers out of the engine
// (works with the default, headless hardware buffers). False with a reason
// when a position is not three floats.
bool readMeshBuffers(const Ogre::Mesh& mesh, MeshBuffers& out, std::string& error);

// The reader the converter takes: the engine's loaded mesh of that name.
bool readLoadedMesh(const std::string& meshName, MeshBuffers& out, std::string& error);

// Loads a mesh file into the running engine under meshName (a mesh of that
// name is replaced). False with a reason, also when no engine runs.
bool loadMeshFile(const std::string& path, const std::string& meshName, std::string& error);

// The entity a loaded mesh makes: its name, bounding box and bounding radius.
bool describeLoadedMesh(const std::string& meshName, CollisionEntity& entity, std::string& error);

} // namespace bulletphyics
} // namespace yake
