/*
 * Small helpers the submesh code shares: reaching the baker's message window, copying a hardware
 * buffer into memory, and finding the vertex data a submesh draws from and its highest
 * texture-coordinate set.
 */
#include "bake/SubSurfaceSupport.h"

#include "bake/Lumivane.h"

#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>

namespace bake {
namespace subsurface {

Lumivane* baker() { return Lumivane::getSingletonPtr(); }

void say(const std::string& text)
{
    // Without a running baker the text is dropped.
    if (Lumivane* b = baker())
        b->outPutMessage(text);
}

std::vector<unsigned char> readAll(Ogre::HardwareBuffer* buffer)
{
    std::vector<unsigned char> bytes;
    if (!buffer)
        return bytes;
    bytes.resize(buffer->getSizeInBytes());
    // A zero-sized buffer is not read, so the vector stays empty.
    if (!bytes.empty())
        buffer->readData(0, bytes.size(), bytes.data());
    return bytes;
}

Ogre::VertexData* sourceVertexData(Ogre::SubMesh* sm)
{
    return sm->useSharedVertices ? sm->parent->sharedVertexData : sm->vertexData;
}

int highestTexCoordSet(const Ogre::VertexDeclaration* decl, const Ogre::VertexElement** element)
{
    int best = -1;
    for (const Ogre::VertexElement& e : decl->getElements())
        if (e.getSemantic() == Ogre::VES_TEXTURE_COORDINATES && static_cast<int>(e.getIndex()) > best) {
            best = e.getIndex();
            // Updated only when a higher index turns up, so it ends on the winning element and is
            // left untouched when the declaration has no texture coordinates.
            if (element)
                *element = &e;
        }
    return best;
}

} // namespace subsurface
} // namespace bake
