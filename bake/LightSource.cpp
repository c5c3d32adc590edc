/*
 * Emits a cone light's particles and traces them: getDir draws unit directions within `angle` of
 * `direction`, and shineEnv creates particleCount particles at the light's position and then
 * bounces each one through the scene until it stops reflecting. The light deletes every particle
 * it created when it is destroyed, and all randomness comes from the caller's RandomStream.
 */
#include "bake/LightSource.h"

#include "bake/EnergyParticle.h"
#include "bake/Lumivane.h"
#include "bake/RandomStream.h"

#include <cmath>

namespace bake {

LightSource::LightSource(const float& e, const Ogre::Vector3& p, const Ogre::Vector3& d, const Ogre::ColourValue& c,
                         const unsigned int& count, const Ogre::Radian& a, const int& bounces, float& r)
    : colour(c), energy(e), position(p), direction(d), angle(a), maxBounces(bounces), particleCount(count), range(r)
{
}

LightSource::~LightSource()
{
    for (EnergyParticle* p : particles)
        delete p;
}

Ogre::Vector3 LightSource::getDir(RandomStream& random)
{
    // Normalising the stored direction in place makes the dot product below a cosine, and the
    // member stays normalised afterwards.
    direction.normalise();
    const float c = std::cos(angle.valueRadians());
    for (int tries = 0; tries < 1000; ++tries) {
        // Only points inside the ball: cube points projected onto the sphere
        // would crowd the cube's corners, five times denser than its axes.
        Ogre::Vector3 r(random.symmetric() * 500, random.symmetric() * 500, random.symmetric() * 500);
        if (r.isZeroLength() || r.squaredLength() > 500.0f * 500.0f)
            continue;
        r.normalise();
        // Accepts r when its angle to direction is at most `angle`; for example, a 30° angle gives
        // c ≈ 0.866.
        if (r.dotProduct(direction) >= c)
            return r;
    }
    // A narrow cone refuses nearly every candidate: draw inside it directly.
    const float cosTheta = 1 - random.unit() * (1 - std::max(-1.0f, std::min(1.0f, c)));
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random.unit() * 2 * Ogre::Math::PI;
    const Ogre::Vector3 local(std::cos(phi) * sinTheta, cosTheta, std::sin(phi) * sinTheta);
    // The sample is built about +Y and then turned so that +Y lies on direction.
    return Ogre::Vector3::UNIT_Y.getRotationTo(direction) * local;
}

void LightSource::shineEnv(const RayScene& scene, RandomStream& random, const std::atomic<bool>* stop)
{
    Lumivane* b = Lumivane::getSingletonPtr();
    flights_ = 0;
    if (b)
        b->outPutMessage("start to generate lines.");
    // Particles from earlier shines stay in the vector, and only those appended from index first
    // are traced.
    const size_t first = particles.size();
    for (unsigned i = 0; i < particleCount; ++i)
        particles.push_back(new EnergyParticle(this, getDir(random), position, energy, maxBounces));
    if (b) {
        b->outPutMessage("finish to generate lines.");
        b->outPutMessage("start to test lines.");
    }
    for (size_t i = first; i < particles.size(); ++i) {
        // A stop is seen only between particles, so a particle already in flight finishes all its
        // bounces.
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        EnergyParticle* p = particles[i];
        while (p->isReflect()) {
            p->intersectWithSurface(scene, random);
            ++flights_;
        }
    }
    if (b)
        b->outPutMessage("finish to test lines.");
}

} // namespace bake
