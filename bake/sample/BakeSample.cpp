/*
 * Builds a furnished, lit grid of rooms in a scene manager of its own and keeps, for each entity,
 * the record a bake needs. The constructor readies the material manager, the media location, the
 * scene manager and a mesh backend. build() makes the house through CHouse and turns every mesh
 * then in the mesh manager into a house-part record. It then creates the block furniture meshes
 * once, and places three models and one light per room. createLights passes those lights to a
 * Lumivane baker, and exportObj writes that baker's surfaces as OBJ plus a side text file, so
 * build must run first for any lights to appear.
 */
#include "bake/sample/BakeSample.h"

#include "bake/Lumivane.h"
#include "bake/SubSurface.h"
#include "bake/Surface.h"
#include "bake/Triangle.h"
#include "bake/sample/SampleMeshes.h"
#include "house3d/CHouse.h"
#include "house3d/GridPlan.h"
#include "house3d/ogre/OgreEngine.h"
#include "house3d/ogre/OgreMeshBackend.h"
#include "plan2d/PlanModel.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace bake {

namespace {

// Plan units per metre, so 5 * kMetre is 5 m in plan units.
constexpr float kMetre = PlanModel::kUnitsPerMetre;

// Turns a mesh path into one flat name for the entity and light map, e.g. "walls/room 1.mesh"
// becomes "walls_room_1.mesh".
std::string plainName(std::string s)
{
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ' ')
            c = '_';
    return s;
}

// Library names of the rebuilt mesh: "chair.mesh" becomes "chair_bake.mesh".
std::string bakedMeshName(const std::string& mesh)
{
    const std::string ext = ".mesh";
    // The strict size test sends a bare ".mesh" to the fallback, and names without the suffix just
    // get "_bake" appended, e.g. "lamp" becomes "lamp_bake".
    if (mesh.size() > ext.size() && mesh.compare(mesh.size() - ext.size(), ext.size(), ext) == 0)
        return mesh.substr(0, mesh.size() - ext.size()) + "_bake" + ext;
    return mesh + "_bake";
}

} // namespace

BakeSample::BakeSample(HOUSE3D::OgreEngine& engine) : engine_(engine)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // A null default-settings pointer means the material manager has not been initialised yet on
    // this engine.
    if (!materials.getDefaultSettings())
        materials.initialise();
    // The house materials name the wall programs of the media folder.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string media = NESTIVA_SAMPLE_MEDIA_DIR "/materials";
    // Checking first avoids adding the same location twice and re-initialising every group when
    // the engine already knows the folder.
    if (!groups.resourceLocationExists(media)) {
        groups.addResourceLocation(media, "FileSystem");
        groups.initialiseAllResourceGroups();
    }
    scene_ = engine_.root().createSceneManager();
    backend_ = std::make_unique<HOUSE3D::OgreMeshBackend>(engine_);
}

// Records hold entity pointers from scene_, so they are cleared before the scene manager that owns
// those entities is destroyed.
BakeSample::~BakeSample()
{
    records_.clear();
    if (scene_)
        engine_.root().destroySceneManager(scene_);
    house_.reset();
}

void BakeSample::addModel(const std::string& entityName, const std::string& meshName, const std::string& material,
                          const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Ogre::Entity* e = scene_->createEntity(entityName, meshName);
    Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(position, orientation);
    node->attachObject(e);
    EntParam r;
    r.position = position;
    r.orientation = orientation;
    r.scale = 1;
    r.entity = e;
    // A model's record names the rebuilt mesh, not the source mesh.
    r.name = bakedMeshName(meshName);
    for (unsigned i = 0; i < e->getNumSubEntities(); ++i) {
        EntParam::SubMeshRecord s;
        s.index = static_cast<int>(i);
        s.name = e->getSubEntity(i)->getMaterialName();
        // For entity "table0", submesh 0 and "sample/wood" this gives "bake-table0-0-sample/wood";
        // the light map name is then "table00".
        s.newMaterialName = "bake-" + entityName + "-" + std::to_string(i) + "-" + material;
        s.lightMapName = entityName + std::to_string(i);
        r.subMeshes.push_back(s);
    }
    records_.push_back(r);
}

void BakeSample::addHousePart(const std::string& meshName)
{
    const std::string entityName = plainName(meshName);
    // House parts sit on a fresh child node at the origin with no rotation, so their meshes are
    // used in their own coordinates.
    Ogre::Entity* e = scene_->createEntity(entityName, meshName);
    scene_->getRootSceneNode()->createChildSceneNode()->attachObject(e);
    EntParam r;
    r.entity = e;
    r.name = meshName;
    // keepMesh is set and the material name is kept unchanged, unlike models, which get a baked
    // mesh and a new material.
    r.keepMesh = 1;
    for (unsigned i = 0; i < e->getNumSubEntities(); ++i) {
        EntParam::SubMeshRecord s;
        s.index = static_cast<int>(i);
        s.name = e->getSubEntity(i)->getMaterialName();
        s.newMaterialName = s.name;
        s.lightMapName = entityName + std::to_string(i);
        r.subMeshes.push_back(s);
    }
    records_.push_back(r);
}

HOUSE3D::GridPlanOptions BakeSample::roomOptions()
{
    HOUSE3D::GridPlanOptions o;
    o.cellWidth = 5 * kMetre;
    o.cellDepth = 4 * kMetre;
    o.height = 2.8f * kMetre;
    o.thickness = 0.2f * kMetre;
    o.doorWidth = 0.8f * kMetre;
    o.doorHeight = 2.1f * kMetre;
    o.windowWidth = 1.2f * kMetre;
    o.windowHeight = 1.2f * kMetre;
    o.windowSill = 0.9f * kMetre;
    return o;
}

void BakeSample::build(int rooms)
{
    // Rows start at the floor of the square root and drop until they divide the count: 6 rooms
    // give sqrt 2.45, 2 rows, 3 columns; 7 rooms give 2, then 1 row of 7. rows ends at 1 at the
    // least, so the division is defined.
    rooms = std::max(1, rooms);
    int rows = static_cast<int>(std::sqrt(static_cast<double>(rooms)));
    while (rooms % rows)
        --rows;
    const int cols = rooms / rows;
    const HOUSE3D::GridPlanOptions o = roomOptions();
    const PlanModel plan = HOUSE3D::makeGrid(rows, cols, o);
    // The house builds its meshes through backend_, and the loop below finds them in Ogre's mesh
    // manager.
    house_ = std::make_unique<HOUSE3D::CHouse>(plan, plan.outlines(), backend_.get());
    house_->buildRooms();
    house_->countWallRooms();
    house_->computeOuterNormals();
    house_->orientWalls();
    house_->buildWallMeshes();

    // Every mesh so far is a house part.
    std::vector<std::string> parts;
    Ogre::AxisAlignedBox houseBox;
    // Every mesh the manager holds at this point counts as a house part and widens houseBox.
    for (auto it = Ogre::MeshManager::getSingleton().getResourceIterator(); it.hasMoreElements();) {
        Ogre::ResourcePtr res = it.getNext();
        parts.push_back(res->getName());
        houseBox.merge(static_cast<Ogre::Mesh*>(res.get())->getBounds());
    }
    // Sorting makes the record order independent of the manager's iteration order.
    std::sort(parts.begin(), parts.end());
    for (const std::string& p : parts)
        addHousePart(p);

    makeSampleMaterial("sample/wood", 0.6f);
    makeSampleMaterial("sample/box", 0.8f);
    const float m = kMetre;
    // Only table.mesh is checked, so the three furniture meshes are made together, once per
    // process.
    if (!Ogre::MeshManager::getSingleton().resourceExists("table.mesh")) {
        // The top is 0.75 m high and 0.04 m thick; legs are 0.05 m square; w and d are half of the
        // 1.2 m by 0.75 m top.
        const float top = 0.75f * m, leg = 0.05f * m, w = 1.2f * m / 2, d = 0.75f * m / 2;
        std::vector<SampleBlock> table = {{{-w, top - 0.04f * m, -d}, {w, top, d}}};
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // Leg centres sit two leg widths in from each edge: x at ±0.5 m, z at ±0.275 m,
                // and each leg runs from the floor to the top's underside.
                const Ogre::Vector3 c(sx * (w - 2 * leg), 0, sz * (d - 2 * leg));
                table.push_back({{c.x - leg / 2, 0, c.z - leg / 2}, {c.x + leg / 2, top - 0.04f * m, c.z + leg / 2}});
            }
        makeBlockMesh("table.mesh", table, "sample/wood");
        makeBlockMesh("box.mesh", {{{-0.25f * m, 0, -0.25f * m}, {0.25f * m, 0.5f * m, 0.25f * m}}}, "sample/box");
        makeBlockMesh("chest.mesh", {{{-0.3f * m, 0, -0.2f * m}, {0.3f * m, 0.4f * m, 0.2f * m}}}, "sample/box");
    }

    // Plan (x, y) lies in the world's x-z plane, the floor at the house box's bottom.
    const float floorY = houseBox.isNull() ? 0 : houseBox.getMinimum().y;
    const Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Row-major room index, so each room's entity and light names differ.
            const std::string tag = std::to_string(r * cols + c);
            // Room (r, c) has its centre at x = c·5 m + 2.5 m and z = r·4 m + 2 m, on the floor.
            const Ogre::Vector3 centre(c * o.cellWidth + o.cellWidth / 2, floorY, r * o.cellDepth + o.cellDepth / 2);
            addModel("table" + tag, "table.mesh", "sample/wood", centre + Ogre::Vector3(-0.6f * m, 0, -0.3f * m),
                     Ogre::Quaternion::IDENTITY);
            addModel("box" + tag, "box.mesh", "sample/box", centre + Ogre::Vector3(1.3f * m, 0, 1.0f * m),
                     Ogre::Quaternion::IDENTITY);
            addModel("chest" + tag, "chest.mesh", "sample/box", centre + Ogre::Vector3(1.4f * m, 0, -1.2f * m),
                     quarter);
            // 2.8 m − 0.3 m puts the light 2.5 m above the floor.
            lights_.push_back({"light" + tag, centre + Ogre::Vector3(0, o.height - 0.3f * m, 0)});
        }
}

void BakeSample::createLights(Lumivane& baker) const
{
    // Every light gets the same fixed settings; only the name and position differ.
    for (const Light& l : lights_)
        baker.createLightSource(l.name, 1.0f, l.position, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::ColourValue::White,
                                10000, Ogre::Degree(180), 10, 10000.0f);
}

// Every value is a string keyed by parameter name; the 64-bit seed goes through std::to_string.
std::map<std::string, std::string> BakeSample::bakeParams(unsigned width, int threads, std::uint64_t seed)
{
    std::map<std::string, std::string> p;
    p["Width"] = Ogre::StringConverter::toString(width);
    p["MaxD"] = Ogre::StringConverter::toString(20.0f);
    p["CircleDiv"] = Ogre::StringConverter::toString(3);
    p["ArcDiv"] = Ogre::StringConverter::toString(3);
    p["IGK"] = Ogre::StringConverter::toString(4.0f);
    p["AOK"] = Ogre::StringConverter::toString(0.1f);
    p["CorrSize"] = Ogre::StringConverter::toString(3);
    p["ThreadCount"] = Ogre::StringConverter::toString(threads);
    p["Seed"] = std::to_string(seed);
    return p;
}

bool BakeSample::exportObj(const std::string& path, const Lumivane& baker, std::string& error) const
{
    // Both files are written under ".part" names and renamed only after every write succeeds.
    std::ofstream obj(path + ".part");
    std::ofstream side(path + ".txt.part");
    // Nothing half-written stays behind a failure.
    const auto fail = [&path, &error](const std::string& why) {
        std::remove((path + ".part").c_str());
        std::remove((path + ".txt.part").c_str());
        error = why + path;
        return false;
    };
    if (!obj || !side)
        return fail("cannot create ");
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    obj.imbue(std::locale::classic());
    side.imbue(std::locale::classic());
    // OBJ indices are 1-based and count across objects, so base is the number of vertices written
    // so far plus one.
    size_t base = 1;
    for (const Surface* s : baker.getSurfaces())
        for (const SubSurface* sub : s->submeshes) {
            // A skipped submesh writes nothing, neither an object nor a map line, so base stays in
            // step with the vertices written.
            if (sub->triangles.empty() || sub->width == 0)
                continue;
            obj << "o " << sub->lightMapName << "\n";
            // Each triangle writes its own three vertices and UVs, unshared. With two triangles
            // first, the faces are 1/1 2/2 3/3 and 4/4 5/5 6/6, and the next object starts at 7.
            for (const Triangle* t : sub->triangles)
                for (const Ogre::Vector3* v : {&t->a, &t->b, &t->c})
                    obj << "v " << v->x << ' ' << v->y << ' ' << v->z << "\n";
            // Image rows run from the top, OBJ's v from the bottom.
            for (const Triangle* t : sub->triangles)
                for (const Ogre::Vector2* uv : {&t->ta, &t->tb, &t->tc})
                    obj << "vt " << uv->x << ' ' << 1 - uv->y << "\n";
            for (size_t i = 0; i < sub->triangles.size(); ++i, base += 3)
                obj << "f " << base << '/' << base << ' ' << base + 1 << '/' << base + 1 << ' ' << base + 2 << '/'
                    << base + 2 << "\n";
            side << "map " << sub->lightMapName << ' ' << sub->width << "\n";
        }
    for (const Light& l : lights_)
        side << "light " << l.position.x << ' ' << l.position.y << ' ' << l.position.z << "\n";
    // Closing flushes, so the stream state checked next includes any late write error.
    obj.close();
    side.close();
    if (!obj || !side || std::rename((path + ".part").c_str(), path.c_str()) != 0 ||
        std::rename((path + ".txt.part").c_str(), (path + ".txt").c_str()) != 0)
        return fail("cannot write ");
    return true;
}

} // namespace bake
