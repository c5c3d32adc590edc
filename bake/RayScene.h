#pragma once

#include <OgreRay.h>
#include <OgreVector.h>

#include <memory>
#include <vector>

namespace bake {

class SubSurface;
class Surface;
class Triangle;

/// The nearest front-facing hit among all baked triangles, for the particle
/// tracer and the obscurance. Two kernels answer alike: Embree, and a plain
/// loop over the surfaces' own ray queries kept as the reference. The scene
/// reads the triangles as they are when it is built; they must not change
/// while it is used. Queries are safe from any number of threads.
class RayScene {
public:
    enum class Kernel { Embree, Reference };

    struct Hit {
        float distance = -1;
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        Ogre::Vector3 reflect = Ogre::Vector3::ZERO;
        float ratio = 0;
        SubSurface* submesh = nullptr;
        int triangle = -1; // index in the submesh's triangle list
    };

    RayScene(const std::vector<Surface*>& surfaces, Kernel kernel);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    Kernel kernel() const { return kernel_; }
    /// Nearest front-facing hit at a distance of 0 or more below `maxDistance`.
    bool nearest(const Ogre::Ray& ray, float maxDistance, Hit& hit) const;
    /// Distance of the nearest front-facing hit beyond 0 and below `maxDistance`; -1 for none.
    float nearestBeyondZero(const Ogre::Ray& ray, float maxDistance) const;

private:
    struct Impl;
    Kernel kernel_;
    std::vector<Surface*> surfaces_;
    std::unique_ptr<Impl> impl_;
};

} // namespace bake
