// bench_collision: the collision manager against Bullet doing the same work.
//
// One room (four bounded wall planes, a floor) with N = 10, 100 and 1,000
// chairs (GIMPACT over the fixture chair mesh) is built twice in the same
// run: through IPhysicsEngineMag and straight on Bullet (the same broadphase,
// GIMPACT shapes over the same triangle mesh, every object asleep but the
// moved one). Both answer the same queries:
//   rays: 10,000 pick rays from a camera above the room, every hit sorted;
//   drag: one chair swept over 2,000 steps through the other chairs and two
//         walls, each step syncing every object, waking the chair,
//         colliding, putting it to sleep and reading its contacts.
// Prints per N:  rays N=…: wrapper …/s raw …/s ratio …
//                drag N=…: wrapper … steps/s raw … steps/s ratio …
// with ratio = wrapper / raw (1 means no cost of the wrapper).
#include "house3d/ogre/OgreEngine.h"
#include "platform/win/MessageBox.h"
#include "scene3d/physics/BoundedPlaneShape.h"
#include "scene3d/physics/IPhysicsEngineMag.h"
#include "scene3d/physics/PlainCollisionNode.h"
#include "scene3d/physics/TriangleMesh.h"
#include "scene3d/physics/ogre/OgreMeshReader.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace yake::bulletphyics;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// Queries per rays round and positions per drag round; kWorld sets the ±bounds handed to
// IPhysicsEngineMag.
constexpr int kRays = 10000;
constexpr int kSteps = 2000;
constexpr float kWorld = 100000;
// Distance between chair centres on the grid; kWallHeight is the height of both the wall quad and
// the raw wall plane's bounds.
constexpr float kSpacing = 1.0f;
constexpr float kWallHeight = 3.0f;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Builds a single-submesh MeshBuffers from four corners given in order around the quad: one shared
// buffer of xyz floats and two triangles (0,1,2) and (0,2,3). The indices are stored as raw bytes
// of 16-bit values, so the byte vector holds 12 bytes while indexCount is 6.
MeshBuffers quad(const std::vector<Vector3>& corners)
{
    MeshBuffers m;
    m.hasShared = true;
    m.shared.stride = 3 * sizeof(float);
    m.shared.count = corners.size();
    for (const Vector3& c : corners) {
        m.shared.floats.push_back(c.x);
        m.shared.floats.push_back(c.y);
        m.shared.floats.push_back(c.z);
    }
    MeshSubMeshBuffers s;
    s.sharedVertices = true;
    const std::uint16_t idx[] = {0, 1, 2, 0, 2, 3};
    s.indices.resize(sizeof idx);
    std::memcpy(s.indices.data(), idx, sizeof idx);
    s.indexCount = 6;
    m.subMeshes.push_back(s);
    return m;
}

// Poses of the scene, shared by both worlds.
struct Scene
{
    float half = 0; // the room spans -half to half in x and z
    std::vector<PlainCollisionNode> nodes; // walls, floor, then chairs
    // Index of the first chair in nodes: 5, after the four walls and the floor.
    std::size_t firstChair = 0;
};

Scene makeScene(int n, const CollisionEntity& chair)
{
    Scene s;
    // Chairs sit on a grid x grid square with grid = ceil(sqrt(n)): n = 10 gives grid 4 and half
    // 3, n = 100 gives 10 and 6, n = 1000 gives 32 and 17.
    const int grid = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    s.half = grid * kSpacing / 2 + 1;
    CollisionEntity wall;
    wall.meshName = "wall";
    CollisionEntity floor;
    floor.meshName = "floor";
    // With h*h + h*h = 1, the rotations {h,0,h,0} and {h,0,-h,0} stay unit quaternions.
    const float h = 0.70710678f;
    const struct { const char* name; Vector3 at; Quaternion q; } walls[] = {
        {"wallN", {0, 0, -s.half}, {1, 0, 0, 0}},
        {"wallS", {0, 0, s.half}, {0, 0, 1, 0}},
        {"wallW", {-s.half, 0, 0}, {h, 0, h, 0}},
        {"wallE", {s.half, 0, 0}, {h, 0, -h, 0}},
    };
    for (const auto& w : walls) {
        PlainCollisionNode node(w.name, wall);
        node.position = w.at;
        node.orientation = w.q;
        s.nodes.push_back(node);
    }
    s.nodes.emplace_back("floor", floor);
    s.firstChair = s.nodes.size();
    for (int i = 0; i < n; ++i) {
        PlainCollisionNode node("chair" + std::to_string(i), chair);
        // Chair i takes column i % grid and row i / grid, centred in its cell: with n = 10 (grid
        // 4, half 3), chair 5 lands at x = -3 + 1 + 1.5 = -0.5 and z = -0.5.
        const float x = -s.half + 1 + kSpacing * (static_cast<float>(i % grid) + 0.5f);
        const float z = -s.half + 1 + kSpacing * (static_cast<float>(i / grid) + 0.5f);
        node.position = Vector3(x, 1, z); // dropped: the chair's bottom 1 above the floor
        // Headings repeat every seven chairs, in steps of 0.3 about the y axis.
        node.orientation = Quaternion::fromAngleAxis(0.3f * static_cast<float>(i % 7), Vector3::UNIT_Y);
        s.nodes.push_back(node);
    }
    return s;
}

// Converts a node's pose to a Bullet transform; btQuaternion takes x, y, z, w in that order.
btTransform transformOf(const PlainCollisionNode& n)
{
    const Quaternion& q = n.orientation;
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(n.position.x, n.position.y, n.position.z));
}

// The same scene straight on Bullet.
struct RawWorld
{
    // Members are built in declaration order: the dispatcher needs the configuration, and the
    // world needs the dispatcher, the broadphase and the configuration. They are destroyed in
    // reverse order, so objects and shapes go before the world.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Builds one Bullet object per scene node in node order, so objects[i] matches scene.nodes[i].
    // Walls become bounded planes matching the wall quad (x from -half to half, y from 0 to
    // kWallHeight). The floor and chairs reuse the triangle mesh that the wrapper's converter
    // already holds, so both worlds collide the same triangles.
    RawWorld(const Scene& scene, IPhysicsEngineMag& physics)
    {
        // GImpact shapes get no collision algorithm until it is registered on this dispatcher.
        btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
        for (const PlainCollisionNode& n : scene.nodes) {
            btCollisionShape* shape;
            if (n.entity.meshName == "wall") {
                auto* plane = new BoundedPlaneShape(btVector3(0, 0, 1), 0);
                plane->setLocalBounds(btVector3(-scene.half, 0, 0), btVector3(scene.half, kWallHeight, 0));
                shape = plane;
            } else {
                auto* mesh = new btGImpactMeshShape(physics.getConverter().getMesh(n.entity.meshName)->getBulletMesh());
                mesh->setLocalScaling(btVector3(1, 1, 1));
                mesh->setMargin(btScalar(0.01));
                // Recomputes the bounding box after the scaling and margin above change it.
                mesh->updateBound();
                shape = mesh;
            }
            shapes.emplace_back(shape);
            auto* object = new btCollisionObject;
            object->setCollisionShape(shape);
            object->setWorldTransform(transformOf(n));
            // Every object starts asleep; the drag wakes only the moved chair.
            object->setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(object, 1, 1);
            objects.emplace_back(object);
        }
    }
    // Removes each object from the world before the unique_ptrs delete it, so the world keeps no
    // dangling pointers.
    ~RawWorld()
    {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
};

struct Rays
{
    std::vector<btVector3> from, to;
};

// A fixed-seed linear congruential generator produces the same rays on every run; next() divides
// the top 24 bits of the state by 2^24, giving a value in [0, 1). All rays start at one eye point,
// e.g. (0, 6, 7.5) for half 3, and aim at targets with x and z in ±half and y in [0, 2).
Rays makeRays(const Scene& s)
{
    Rays r;
    unsigned state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const btVector3 eye(0, 2 * s.half, 2.5f * s.half);
    for (int i = 0; i < kRays; ++i) {
        const btVector3 target((next() * 2 - 1) * s.half, next() * 2, (next() * 2 - 1) * s.half);
        r.from.push_back(eye);
        r.to.push_back(target);
    }
    return r;
}

// Casts each ray through the wrapper along its normalized direction with a length of 1000000. hits
// accumulates across rounds; the return value is rays per second.
double wrapperRays(IPhysicsEngineMag& physics, const Rays& rays, std::size_t& hits)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRays; ++i) {
        Ray ray;
        ray.origin = Vector3(rays.from[i].x(), rays.from[i].y(), rays.from[i].z());
        btVector3 d = (rays.to[i] - rays.from[i]).normalized();
        ray.direction = Vector3(d.x(), d.y(), d.z());
        physics.rayTest(ray, 1000000);
        hits += physics.getRayHits().size();
    }
    return kRays / seconds(start);
}

// Casts to a point 1000000 along the same normalized direction and collects every hit. Sorting the
// hit indices by hit fraction gives each ray the same sorted result the wrapper produces;
// stable_sort keeps Bullet's order among equal fractions. The order vector is reused between rays.
double rawRays(RawWorld& raw, const Rays& rays, std::size_t& hits)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> order;
    for (int i = 0; i < kRays; ++i) {
        const btVector3 d = (rays.to[i] - rays.from[i]).normalized();
        const btVector3 end = rays.from[i] + d * 1000000;
        btCollisionWorld::AllHitsRayResultCallback cb(rays.from[i], end);
        raw.world.rayTest(rays.from[i], end, cb);
        order.resize(static_cast<std::size_t>(cb.m_hitFractions.size()));
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        std::stable_sort(order.begin(), order.end(),
                         [&cb](int a, int b) { return cb.m_hitFractions[a] < cb.m_hitFractions[b]; });
        hits += order.size();
    }
    return kRays / seconds(start);
}

// Moves linearly in x from -half - 1 at step 0 to half + 1 at the last step, keeping y and z. For
// half 3 that runs from -4 to 4, passing through the west and east walls and the chairs in the
// moved chair's row.
Vector3 dragPosition(const Scene& s, const PlainCollisionNode& moved, int step)
{
    const float x0 = -s.half - 1, x1 = s.half + 1;
    return Vector3(x0 + (x1 - x0) * static_cast<float>(step) / (kSteps - 1), moved.position.y, moved.position.z);
}

// The scene is taken by value, so the moves never reach the caller's copy. The engine is shared
// across rounds, so the chair is synced back to its home position after the clock stops.
double wrapperDrag(IPhysicsEngineMag& physics, Scene scene, std::size_t& contacts)
{
    PlainCollisionNode& moved = scene.nodes[scene.firstChair];
    const Vector3 home = moved.position;
    const std::string name = moved.name;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        moved.position = dragPosition(scene, moved, step);
        for (const PlainCollisionNode& n : scene.nodes)
            physics.syncObject(n);
        physics.setActivation(name, 2);
        physics.collide();
        physics.setActivation(name, 1);
        // Only contacts naming the moved chair count, matching the manifold filter in rawDrag.
        for (const CollisionContact& c : physics.getContacts())
            if (c.entityNameA == name || c.entityNameB == name)
                contacts += c.points.size();
    }
    const double rate = kSteps / seconds(start);
    moved.position = home;
    physics.syncObject(moved);
    return rate;
}

// Mirrors wrapperDrag on raw Bullet: every transform is set on each step, the chair is woken,
// collided and put back to sleep, and the contact points of its manifolds are read. Step 0 resets
// every transform, so later rounds need no restore.
double rawDrag(RawWorld& raw, Scene scene, std::size_t& contacts)
{
    PlainCollisionNode& moved = scene.nodes[scene.firstChair];
    btCollisionObject* object = raw.objects[scene.firstChair].get();
    const auto start = std::chrono::steady_clock::now();
    std::vector<btVector3> points;
    for (int step = 0; step < kSteps; ++step) {
        moved.position = dragPosition(scene, moved, step);
        for (std::size_t i = 0; i < scene.nodes.size(); ++i)
            raw.objects[i]->setWorldTransform(transformOf(scene.nodes[i]));
        object->setActivationState(ACTIVE_TAG);
        raw.world.performDiscreteCollisionDetection();
        object->setActivationState(ISLAND_SLEEPING);
        const int manifolds = raw.dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* pm = raw.dispatcher.getManifoldByIndexInternal(m);
            // Skips empty manifolds and pairs that do not involve the chair; the points copied
            // into the reused vector stand in for the wrapper's contact read-out.
            if (pm->getNumContacts() == 0 || (pm->getBody0() != object && pm->getBody1() != object))
                continue;
            points.clear();
            for (int p = 0; p < pm->getNumContacts(); ++p)
                points.push_back(pm->getContactPoint(p).getPositionWorldOnB());
            contacts += points.size();
        }
    }
    return kSteps / seconds(start);
}

} // namespace

int main()
{
    // Routes any message box text to stderr and answers OK, so a headless run never stops at a
    // dialog.
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return win::IDOK;
    });
    std::string error;
    // The mesh loading below goes through this engine, which runs headless and logs to
    // bench_collision.log.
    const std::unique_ptr<HOUSE3D::OgreEngine> engine = HOUSE3D::OgreEngine::startHeadless("bench_collision.log", error);
    if (!engine) {
        std::fprintf(stderr, "bench_collision: the engine does not start: %s\n", error.c_str());
        return 1;
    }
    // The chair mesh is read once and copied into the engine built for each N.
    MeshBuffers chairBuffers;
    if (!loadMeshFile(NESTIVA_TEST_DATA "/collision/chair.mesh", "chair", error)
        || !readLoadedMesh("chair", chairBuffers, error)) {
        std::fprintf(stderr, "bench_collision: %s\n", error.c_str());
        return 1;
    }
    CollisionEntity chair;
    if (!describeLoadedMesh("chair", chair, error)) {
        std::fprintf(stderr, "bench_collision: %s\n", error.c_str());
        return 1;
    }
    for (int n : {10, 100, 1000}) {
        Scene scene = makeScene(n, chair);
        const float h = scene.half;
        // The wall quad lies in its local xy plane, the same extent as RawWorld's bounded plane;
        // the floor lies in the xz plane at y = 0.
        const MeshBuffers wall = quad({{-h, 0, 0}, {h, 0, 0}, {h, kWallHeight, 0}, {-h, kWallHeight, 0}});
        const MeshBuffers floor = quad({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
        IPhysicsEngineMag physics(-kWorld, -kWorld, -kWorld, kWorld, kWorld, kWorld,
                                  [&](const std::string& name, MeshBuffers& out, std::string&) {
                                      // Any name other than chair and wall is given the floor
                                      // buffers.
                                      out = name == "chair" ? chairBuffers : name == "wall" ? wall : floor;
                                      return true;
                                  });
        for (const PlainCollisionNode& node : scene.nodes)
            if (!physics.addEntity(node, node.entity.meshName == "wall" ? 7 : 6)) {
                // A refused entity ends the whole run with status 1.
                std::fprintf(stderr, "bench_collision: %s refused\n", node.name.c_str());
                return 1;
            }
        RawWorld raw(scene, physics);
        // Both worlds run one collision pass before any timing starts.
        physics.collide();
        raw.world.performDiscreteCollisionDetection();

        const Rays rays = makeRays(scene);
        std::size_t wrapperHits = 0, rawHits = 0;
        double wr = 0, rr = 0;
        // Keeps each side's best of three alternating rounds. Hit and contact counts add up over
        // all three rounds, so they are only meaningful when compared with each other.
        for (int round = 0; round < 3; ++round) { // best of three, alternating
            wr = std::max(wr, wrapperRays(physics, rays, wrapperHits));
            rr = std::max(rr, rawRays(raw, rays, rawHits));
        }
        std::printf("rays N=%d: wrapper %.0f/s raw %.0f/s ratio %.2f\n", n, wr, rr, wr / rr);

        std::size_t wrapperContacts = 0, rawContacts = 0;
        double wd = 0, rd = 0;
        for (int round = 0; round < 3; ++round) {
            wd = std::max(wd, wrapperDrag(physics, scene, wrapperContacts));
            rd = std::max(rd, rawDrag(raw, scene, rawContacts));
        }
        std::printf("drag N=%d: wrapper %.0f steps/s raw %.0f steps/s ratio %.2f\n", n, wd, rd, wd / rd);
        std::fflush(stdout);
        // No contact on either side means the drag met nothing, so the drag rates did not time any
        // contact work.
        if (wrapperContacts == 0 || rawContacts == 0)
            std::fprintf(stderr, "bench_collision: the drag met nothing (wrapper %zu, raw %zu points)\n",
                         wrapperContacts, rawContacts);
        std::fprintf(stderr, "N=%d: hits wrapper %zu raw %zu; contact points wrapper %zu raw %zu\n", n,
                     wrapperHits, rawHits, wrapperContacts, rawContacts);
    }
    return 0;
}
