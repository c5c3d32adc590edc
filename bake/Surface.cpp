/*
 * Holds one baked entity as a list of owned SubSurface objects and passes each baking stage on to
 * all of them in order. Either fill (bake on the mesh's own light-map coordinates) or build (chart
 * new ones, then create, reuse or export a rebuilt mesh) fills the list, and each submesh's bounds
 * widen the world box. Ray queries test that box first and then keep the nearest submesh hit. The
 * light-map calls (generate, write, rewrite, update, material, destroy) only loop over the
 * submeshes, so the caller sets their order.
 */
#include "bake/Surface.h"

#include "bake/BakeLog.h"
#include "bake/EntParam.h"
#include "bake/FileName.h"
#include "bake/Lumivane.h"
#include "bake/SubSurface.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubMesh.h>

namespace bake {

// The box starts null so the first merge in fill or build sets it outright.
Surface::Surface(EntParam& rec) : position(rec.position), record(&rec) { box.setNull(); }

Surface::~Surface()
{
    // The submeshes are owned here and freed with the surface.
    for (SubSurface* s : submeshes)
        delete s;
}

void Surface::fill()
{
    if (!record->entity || !record->entity->getMesh())
        return;
    Ogre::MeshPtr mesh = record->entity->getMesh();
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        auto* sub = new SubSurface(i, mesh->getSubMesh(i), *record);
        // Each submesh is read with false, where build passes true, and its bounds widen the
        // surface box.
        sub->buildTriNet(false);
        box.merge(sub->getAABB());
        submeshes.push_back(sub);
    }
}

void Surface::build()
{
    if (!record->entity || !record->entity->getMesh())
        return;
    Ogre::MeshPtr source = record->entity->getMesh();
    Ogre::MeshManager& mm = Ogre::MeshManager::getSingleton();
    const bool exportable = isPlainFileName(record->name);
    if (!exportable)
        bakeLog("mesh name \"" + record->name + "\" is no plain file name: not exported");
    // A rebuilt mesh still shown by entities is reused: its layout is the one charted again here.
    Ogre::MeshPtr mesh = exportable ? mm.getByName(record->name) : Ogre::MeshPtr();
    // Reuse only when a mesh of that name already exists and is not the entity's own source mesh.
    const bool reuse = mesh && mesh != source;
    if (!reuse && exportable)
        mesh = mm.createManual(record->name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    for (unsigned short i = 0; i < source->getNumSubMeshes(); ++i) {
        auto* sub = new SubSurface(i, source->getSubMesh(i), *record);
        sub->buildTriNet(true);
        // A new manual mesh gets a rebuilt submesh; a reused mesh keeps its own submeshes, so only
        // the light-map set index is worked out for charted submeshes.
        if (mesh && !reuse) {
            sub->createSubMesh(mesh);
        } else if (!sub->charts.empty()) {
            // The set the rebuilt submesh carries: one above the source's highest.
            int highest = -1;
            const Ogre::VertexData* vd = source->getSubMesh(i)->useSharedVertices ? source->sharedVertexData
                                                                                   : source->getSubMesh(i)->vertexData;
            if (vd)
                for (const Ogre::VertexElement& e : vd->vertexDeclaration->getElements())
                    if (e.getSemantic() == Ogre::VES_TEXTURE_COORDINATES)
                        highest = std::max(highest, static_cast<int>(e.getIndex()));
            // Example: a source with texture-coordinate sets 0 and 1 gives set 2; a source with
            // none gives set 0.
            sub->lightMapSet = static_cast<unsigned>(highest + 1);
        }
        box.merge(sub->getAABB());
        submeshes.push_back(sub);
    }
    if (reuse) {
        bakeLog("mesh " + record->name + " is in use: reused, not exported again");
        return;
    }
    // With no mesh (the name is not a plain file name) or with keepMesh set, nothing is bounded,
    // loaded or exported.
    if (!mesh || record->keepMesh)
        return;
    // Bounds are copied from the source mesh, not computed from the new submeshes.
    mesh->_setBounds(source->getBounds(), true);
    mesh->_setBoundingSphereRadius(source->getBoundingSphereRadius());
    // Marked loaded, so the engine frees its submeshes when it unloads it.
    mesh->load();
    Lumivane* b = Lumivane::getSingletonPtr();
    // Without a baker the path is the bare mesh name.
    const std::string path = (b ? b->getMeshPath() : std::string()) + record->name;
    try {
        Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    } catch (const Ogre::Exception& e) {
        const std::string why = "mesh " + path + " not exported: " + e.getDescription();
        bakeLog(why);
        if (b)
            b->noteMeshNotExported(why);
    }
}

float Surface::intersectWithRay(const Ogre::Ray& ray, float maxDistance) const
{
    RayScene::Hit hit;
    return intersectWithRay(ray, maxDistance, hit);
}

float Surface::intersectWithRay(const Ogre::Ray& ray, float maxDistance, RayScene::Hit& hit) const
{
    // A null box, a missed box, or a box reached only at or past maxDistance means no hit.
    if (box.isNull())
        return -1;
    const auto r = Ogre::Math::intersects(ray, box);
    if (!r.first || !(r.second < maxDistance))
        return -1;
    float maximum = maxDistance;
    bool answered = false;
    // Each hit lowers the limit handed to the next submesh, so the nearest hit over all submeshes
    // wins and its Hit is the one copied out; on a miss hit is left untouched.
    for (const SubSurface* s : submeshes) {
        RayScene::Hit h;
        const float d = s->intersectWithRay(ray, maximum, h);
        if (d >= 0) {
            maximum = d;
            hit = h;
            answered = true;
        }
    }
    return answered ? maximum : -1;
}

void Surface::genLightMap(unsigned width, float maxD, int circleDiv, int arcDiv)
{
    for (SubSurface* s : submeshes)
        s->genLightMap(width, maxD, circleDiv, arcDiv);
}

int Surface::writeLightMap(float igk, float aok, int corrSize)
{
    int failed = 0;
    // Counts each submesh whose write returned false.
    for (SubSurface* s : submeshes)
        if (!s->writeLightMap(igk, aok, corrSize))
            ++failed;
    return failed;
}

void Surface::rewriteLightMap()
{
    for (SubSurface* s : submeshes)
        s->rewriteLightMap();
}

void Surface::updateLightMap(float lightScale, float ambientScale)
{
    for (SubSurface* s : submeshes)
        s->updateLightMap(lightScale, ambientScale);
}

void Surface::createNewMaterial()
{
    for (SubSurface* s : submeshes)
        s->createNewMaterial();
}

void Surface::destroy()
{
    for (SubSurface* s : submeshes)
        s->destroy();
}

float Surface::getSumEnergy(int& texels) const
{
    float sum = 0;
    // The same texels counter is passed to each submesh in turn.
    for (const SubSurface* s : submeshes)
        sum += s->getSumEnergy(texels);
    return sum;
}

float Surface::getMaxLightEffect() const
{
    // Starts at 1, so the result is never below 1, even with no submeshes.
    float best = 1;
    for (const SubSurface* s : submeshes)
        best = std::max(best, s->getMaxLightEffect());
    return best;
}

std::string Surface::getMeshFilePath(const std::string& name)
{
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    // Takes the first resource group, in the manager's order, that holds the name and joins that
    // file's archive name and file name with a slash; empty when no group has it.
    for (const std::string& group : rgm.getResourceGroups()) {
        if (!rgm.resourceExists(group, name))
            continue;
        Ogre::FileInfoListPtr files = rgm.findResourceFileInfo(group, name);
        if (files && !files->empty())
            return files->front().archive->getName() + "/" + files->front().filename;
    }
    return std::string();
}

} // namespace bake
