#pragma once

#include <OgrePrerequisites.h>

#include <string>
#include <vector>

namespace Ogre {
class VertexElement;
}

namespace bake {

class Lumivane;

// Helpers shared by the parts of SubSurface (its triangle net, its light map
// and its output mesh).
namespace subsurface {

// The running baker, or null.
Lumivane* baker();
// A line for the baker's message window.
void say(const std::string& text);
// The bytes of a buffer, or empty when it cannot be read.
std::vector<unsigned char> readAll(Ogre::HardwareBuffer* buffer);
// The vertex data a submesh draws from (its own or the mesh's shared data).
Ogre::VertexData* sourceVertexData(Ogre::SubMesh* sm);
// Highest texture-coordinate index of a declaration, -1 for none.
int highestTexCoordSet(const Ogre::VertexDeclaration* decl, const Ogre::VertexElement** element = nullptr);

} // namespace subsurface
} // namespace bake
