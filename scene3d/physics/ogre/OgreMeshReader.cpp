/*
 * Reads meshes the engine holds into plain buffers for the triangle gatherer, and loads mesh files
 * into the engine. Vertex and index buffers are copied whole, together with their start, count,
 * stride and offsets, and the walk over them is left to the gatherer. Loading runs the mesh check
 * on the file bytes before the engine's importer sees them. describeLoadedMesh fills an entity's
 * name and bounds from a loaded mesh. Failures return false with a reason in error.
 */
#include "scene3d/physics/ogre/OgreMeshReader.h"

#include "import/MeshCheck.h"
#include "platform/win/RegularFile.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>

#include <fstream>
#include <iterator>

namespace yake {
namespace bulletphyics {

namespace {

bool readVertices(const Ogre::VertexData* data, MeshVertexBlock& out, std::string& error)
{
    // No vertex data, no position element or no bound buffer leaves the block empty with the
    // default count, and is not an error.
    if (!data)
        return true;
    const Ogre::VertexElement* position =
        data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION, 0);
    if (!position)
        return true;
    // Only three- or four-float positions can be read as three floats; any other format fails the
    // whole read.
    if (position->getType() != Ogre::VET_FLOAT3 && position->getType() != Ogre::VET_FLOAT4) {
        error = "positions are not stored as floats";
        return false;
    }
    if (!data->vertexBufferBinding->isBufferBound(position->getSource()))
        return true;
    const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
    out.stride = buffer->getVertexSize();
    out.positionOffset = position->getOffset();
    // start and count are kept, not applied, because the whole buffer is copied from byte 0 and
    // readPosition applies them later.
    out.start = data->vertexStart;
    out.count = data->vertexCount;
    // Rounded up to whole floats so every byte fits: a 10-byte buffer takes 3 floats.
    out.floats.resize((buffer->getSizeInBytes() + sizeof(float) - 1) / sizeof(float));
    buffer->readData(0, buffer->getSizeInBytes(), out.floats.data());
    return true;
}

MeshOperation operationOf(Ogre::RenderOperation::OperationType type)
{
    switch (type) {
    case Ogre::RenderOperation::OT_TRIANGLE_LIST: return MeshOperation::TriangleList;
    case Ogre::RenderOperation::OT_TRIANGLE_STRIP: return MeshOperation::TriangleStrip;
    case Ogre::RenderOperation::OT_TRIANGLE_FAN: return MeshOperation::TriangleFan;
    case Ogre::RenderOperation::OT_LINE_LIST: return MeshOperation::LineList;
    case Ogre::RenderOperation::OT_LINE_STRIP: return MeshOperation::LineStrip;
    // Any other operation is kept as a point list, which yields no triangles.
    default: return MeshOperation::PointList;
    }
}

// The engine's loaded mesh of that name; null with a reason.
Ogre::MeshPtr findLoadedMesh(const std::string& meshName, std::string& error)
{
    if (!Ogre::MeshManager::getSingletonPtr()) {
        error = "no engine runs";
        return Ogre::MeshPtr();
    }
    // RGN_AUTODETECT looks the name up across the resource groups.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(meshName, Ogre::RGN_AUTODETECT);
    if (!mesh)
        error = "no mesh of that name is loaded";
    return mesh;
}

} // namespace

bool readMeshBuffers(const Ogre::Mesh& mesh, MeshBuffers& out, std::string& error)
{
    // Reset first so that nothing of an earlier read stays; on failure, out may still hold the
    // sub-meshes read so far.
    out = MeshBuffers();
    try {
        if (mesh.sharedVertexData) {
            out.hasShared = true;
            if (!readVertices(mesh.sharedVertexData, out.shared, error))
                return false;
        }
        for (unsigned short i = 0; i < mesh.getNumSubMeshes(); ++i) {
            const Ogre::SubMesh* sub = mesh.getSubMesh(i);
            MeshSubMeshBuffers s;
            // Sub-meshes on shared vertices copy no vertices of their own.
            s.sharedVertices = sub->useSharedVertices;
            if (!s.sharedVertices && !readVertices(sub->vertexData, s.vertices, error))
                return false;
            s.operation = operationOf(sub->operationType);
            const Ogre::IndexData* index = sub->indexData;
            // A sub-mesh without indices keeps its default index fields.
            if (index && index->indexBuffer && index->indexCount > 0) {
                const Ogre::HardwareIndexBufferSharedPtr& b = index->indexBuffer;
                // Any index type that is not 32-bit is marked as 16.
                s.indexWidth = b->getType() == Ogre::HardwareIndexBuffer::IT_32BIT ? 32 : 16;
                s.indexStart = index->indexStart;
                s.indexCount = index->indexCount;
                // The whole index buffer is copied in bytes; indexStart is applied when the
                // indices are read.
                s.indices.resize(b->getSizeInBytes());
                b->readData(0, b->getSizeInBytes(), s.indices.data());
            }
            out.subMeshes.push_back(std::move(s));
        }
        return true;
    } catch (const Ogre::Exception& e) {
        error = e.getDescription();
    }
    return false;
}

bool readLoadedMesh(const std::string& meshName, MeshBuffers& out, std::string& error)
{
    const Ogre::MeshPtr mesh = findLoadedMesh(meshName, error);
    // When no mesh is found, the call short-circuits and keeps the reason findLoadedMesh set.
    return mesh && readMeshBuffers(*mesh, out, error);
}

bool loadMeshFile(const std::string& path, const std::string& meshName, std::string& error)
{
    // The import needs the engine root and the hardware buffer manager, since it builds hardware
    // buffers.
    if (!Ogre::Root::getSingletonPtr() || !Ogre::HardwareBufferManager::getSingletonPtr()) {
        error = "no engine runs";
        return false;
    }
    std::ifstream in;
    if (!win::openForReading(path, in, error))
        return false;
    // The whole file is read at once so the same bytes can be checked and then imported from
    // memory.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) {
        error = "cannot read " + path;
        return false;
    }
    // The engine reads a damaged mesh as a smaller one without a word.
    std::string why;
    if (!Reda::MeshCheck::check(bytes.data(), bytes.size(), why)) {
        error = path + ": damaged mesh: " + why;
        return false;
    }
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    try {
        // An earlier mesh of the same name is removed first, as creating a second one under that
        // name would throw.
        if (meshes.resourceExists(meshName, Ogre::RGN_DEFAULT))
            meshes.remove(meshName, Ogre::RGN_DEFAULT);
        Ogre::MeshPtr mesh = meshes.createManual(meshName, Ogre::RGN_DEFAULT);
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
        Ogre::MeshSerializer().importMesh(stream, mesh.get());
        // Marked loaded, so that the engine frees its sub-meshes when it drops the mesh.
        mesh->load();
        return true;
    } catch (const Ogre::Exception& e) {
        error = path + ": " + e.getDescription();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    // A mesh half built before the failure is removed, so no broken mesh stays under that name.
    if (meshes.resourceExists(meshName, Ogre::RGN_DEFAULT))
        meshes.remove(meshName, Ogre::RGN_DEFAULT);
    return false;
}

bool describeLoadedMesh(const std::string& meshName, CollisionEntity& entity, std::string& error)
{
    const Ogre::MeshPtr mesh = findLoadedMesh(meshName, error);
    if (!mesh)
        return false;
    const Ogre::AxisAlignedBox& box = mesh->getBounds();
    entity.meshName = meshName;
    // An infinite or null box gives a zero centre and size; the bounding radius is copied either
    // way.
    if (box.isFinite()) {
        const Ogre::Vector3 c = box.getCenter(), s = box.getSize();
        entity.boxCentre = math::Vector3(c.x, c.y, c.z);
        entity.boxSize = math::Vector3(s.x, s.y, s.z);
    } else {
        entity.boxCentre = entity.boxSize = math::Vector3::ZERO;
    }
    entity.boundingRadius = mesh->getBoundingSphereRadius();
    return true;
}

} // namespace bulletphyics
} // namespace yake
