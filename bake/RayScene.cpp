/*
 * Finds the nearest front-facing triangle hit in one of two ways: through an Embree scene built
 * once in the constructor, or for the reference kernel by asking each Surface in turn. The
 * constructor copies every non-empty submesh into its own Embree geometry and keeps each
 * triangle's unnormalised face normal as that geometry's user data. It also installs a filter that
 * drops back-facing and negative-distance hits. Geometry ids map back to their SubSurface so that
 * nearest can fill a Hit. nearestBeyondZero returns only a distance and also rejects hits at
 * exactly 0.
 */
#include "bake/RayScene.h"

#include "bake/SubSurface.h"
#include "bake/Surface.h"
#include "bake/Triangle.h"

#include <embree3/rtcore.h>

#include <stdexcept>

namespace bake {

namespace {

// A face counts as front-facing only when normal·direction is below -kParallel, so faces edge-on
// to the ray are rejected as well.
constexpr float kParallel = 1.1920929e-7f;

// Context handed to the filter: whether a hit at distance 0 counts.
struct FilterContext {
    // The Embree context must be the first member so the filter can cast the context pointer it
    // receives back to FilterContext.
    RTCIntersectContext base;
    bool beyondZero;
};

// Keeps only hits on faces whose (b - a) x (c - a) points against the ray,
// the same rule as the triangles' own test.
void frontFaceFilter(const RTCFilterFunctionNArguments* args)
{
    const auto* normals = static_cast<const Ogre::Vector3*>(args->geometryUserPtr);
    const auto* ctx = reinterpret_cast<const FilterContext*>(args->context);
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] != -1)
            continue;
        const unsigned prim = RTCHitN_primID(args->hit, args->N, i);
        const Ogre::Vector3 d(RTCRayN_dir_x(args->ray, args->N, i), RTCRayN_dir_y(args->ray, args->N, i),
                              RTCRayN_dir_z(args->ray, args->N, i));
        const float denom = normals[prim].dotProduct(d);
        const float dist = RTCRayN_tfar(args->ray, args->N, i);
        // Setting a lane to 0 makes Embree ignore that hit and keep searching farther. Hits at
        // distance exactly 0 are rejected only for nearestBeyondZero.
        if (denom >= -kParallel || dist < 0 || (ctx->beyondZero && dist <= 0))
            args->valid[i] = 0;
    }
}

} // namespace

struct RayScene::Impl {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<SubSurface*> geometries;
    std::vector<std::vector<Ogre::Vector3>> normals; // (b - a) x (c - a) per triangle, per geometry

    ~Impl()
    {
        if (scene)
            rtcReleaseScene(scene);
        if (device)
            rtcReleaseDevice(device);
    }

    // Searches from distance 0 up to maxDistance. When a hit is accepted, Embree lowers tfar to
    // its distance, and callers read it back from there.
    bool cast(const Ogre::Ray& ray, float maxDistance, bool beyondZero, RTCRayHit& rh) const
    {
        FilterContext ctx;
        rtcInitIntersectContext(&ctx.base);
        ctx.beyondZero = beyondZero;
        rh.ray.org_x = ray.getOrigin().x;
        rh.ray.org_y = ray.getOrigin().y;
        rh.ray.org_z = ray.getOrigin().z;
        rh.ray.dir_x = ray.getDirection().x;
        rh.ray.dir_y = ray.getDirection().y;
        rh.ray.dir_z = ray.getDirection().z;
        rh.ray.tnear = 0;
        rh.ray.tfar = maxDistance;
        rh.ray.time = 0;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.ray.id = 0;
        rh.ray.flags = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &ctx.base, &rh);
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
};

RayScene::RayScene(const std::vector<Surface*>& surfaces, Kernel kernel)
    : kernel_(kernel), surfaces_(surfaces), impl_(new Impl)
{
    if (kernel_ != Kernel::Embree)
        return;
    impl_->device = rtcNewDevice("threads=0");
    if (!impl_->device)
        throw std::runtime_error("ray kernel: no device");
    impl_->scene = rtcNewScene(impl_->device);
    rtcSetSceneFlags(impl_->scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(impl_->scene, RTC_BUILD_QUALITY_HIGH);
    for (Surface* s : surfaces_)
        for (SubSurface* sub : s->submeshes) {
            if (sub->triangles.empty())
                continue;
            const size_t n = sub->triangles.size();
            RTCGeometry g = rtcNewGeometry(impl_->device, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* v = static_cast<float*>(
                rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
            auto* idx = static_cast<unsigned*>(
                rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
            // Vertices are not shared. Triangle i writes its corners to slots 3i to 3i+2 and
            // indexes them in order, so Embree's primID is the triangle's place in sub->triangles.
            // For example, triangle 2, corner 1, y lands at float 9*2 + 3*1 + 1 = 22.
            for (size_t i = 0; i < n; ++i) {
                const Triangle* t = sub->triangles[i];
                const Ogre::Vector3* corners[3] = {&t->a, &t->b, &t->c};
                for (int k = 0; k < 3; ++k) {
                    v[9 * i + 3 * k + 0] = corners[k]->x;
                    v[9 * i + 3 * k + 1] = corners[k]->y;
                    v[9 * i + 3 * k + 2] = corners[k]->z;
                    idx[3 * i + k] = static_cast<unsigned>(3 * i + k);
                }
            }
            // Each geometry's normal list is filled before its data pointer goes to Embree. Later
            // growth of the outer vector moves the inner vectors, which leaves their buffers in
            // place.
            impl_->normals.emplace_back();
            for (const Triangle* t : sub->triangles)
                impl_->normals.back().push_back((t->b - t->a).crossProduct(t->c - t->a));
            rtcSetGeometryUserData(g, impl_->normals.back().data());
            rtcSetGeometryIntersectFilterFunction(g, frontFaceFilter);
            rtcCommitGeometry(g);
            const unsigned id = rtcAttachGeometry(impl_->scene, g);
            // The scene keeps its own reference, so the geometry lives as long as the scene.
            rtcReleaseGeometry(g);
            // Ids are chosen by Embree, so the table grows to fit whatever id comes back.
            if (impl_->geometries.size() <= id)
                impl_->geometries.resize(id + 1, nullptr);
            impl_->geometries[id] = sub;
        }
    rtcCommitScene(impl_->scene);
}

RayScene::~RayScene() = default;

bool RayScene::nearest(const Ogre::Ray& ray, float maxDistance, Hit& hit) const
{
    if (kernel_ == Kernel::Embree) {
        RTCRayHit rh;
        if (!impl_->cast(ray, maxDistance, false, rh))
            return false;
        // primID indexes the submesh's triangle list directly, because the vertices were written
        // in list order.
        SubSurface* sub = impl_->geometries[rh.hit.geomID];
        const Triangle* t = sub->triangles[rh.hit.primID];
        hit.distance = rh.ray.tfar;
        hit.point = ray.getPoint(rh.ray.tfar);
        hit.reflect = t->getReflectDirection(ray.getDirection());
        hit.ratio = sub->reflectRatio;
        hit.submesh = sub;
        hit.triangle = static_cast<int>(rh.hit.primID);
        return true;
    }
    // Each surface is asked only for hits nearer than the best so far, so the last one accepted is
    // the nearest. Any distance of 0 or more is taken.
    float maximum = maxDistance;
    bool found = false;
    for (Surface* s : surfaces_) {
        Hit h;
        const float d = s->intersectWithRay(ray, maximum, h);
        if (d >= 0) {
            maximum = d;
            hit = h;
            found = true;
        }
    }
    return found;
}

float RayScene::nearestBeyondZero(const Ogre::Ray& ray, float maxDistance) const
{
    if (kernel_ == Kernel::Embree) {
        RTCRayHit rh;
        return impl_->cast(ray, maxDistance, true, rh) ? rh.ray.tfar : -1.0f;
    }
    // Same shrinking bound as nearest, but a distance of 0 is not taken, which matches the
    // filter's beyondZero rule.
    float nearestD = maxDistance;
    bool found = false;
    for (Surface* s : surfaces_) {
        const float d = s->intersectWithRay(ray, nearestD);
        if (d > 0) {
            nearestD = d;
            found = true;
        }
    }
    return found ? nearestD : -1.0f;
}

} // namespace bake
