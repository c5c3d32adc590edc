/*
 * Moves one light particle through the ray scene. Each flight finds the nearest hit, leaves a
 * deposit on the hit submesh and takes the reflected direction. The path ends when its energy runs
 * out, its bounces pass maxBounces, or it flies off.
 */
#include "bake/EnergyParticle.h"

#include "bake/EnergyParticleGene.h"
#include "bake/RandomStream.h"
#include "bake/RayScene.h"
#include "bake/SubSurface.h"

namespace bake {

EnergyParticle::EnergyParticle(LightSource* l, const Ogre::Vector3& d, const Ogre::Vector3& p, float e, int m)
    : light(l), direction(d), position(p), previousPosition(p), energy(e), maxBounces(m)
{
}

void EnergyParticle::intersectWithSurface(const RayScene& scene, RandomStream& random)
{
    RayScene::Hit hit;
    // No hit within 1e8 units ends the particle's path, and position and direction stay as they
    // were.
    if (!scene.nearest(Ogre::Ray(position, direction), 1e8f, hit)) {
        reflect = false;
        return;
    }
    previousPosition = position;
    position = hit.point;
    // The deposit is made before direction is replaced, so the gene records the incoming direction
    // at the new position.
    splitEnergyParticleGene(hit.ratio, hit.submesh, random.unit());
    direction = hit.reflect;
}

void EnergyParticle::splitEnergyParticleGene(float ratio, SubSurface* submesh, float r)
{
    if (energy <= 0 || bounce > maxBounces) {
        reflect = false;
        return;
    }
    float a;
    // A draw at or above the ratio deposits a fixed share: energy 10 with maxBounces 5 deposits 2.
    if (r >= ratio) {
        a = energy / static_cast<float>(maxBounces);
        if (submesh)
            submesh->addParticleGene(new EnergyParticleGene(this, position, direction, a));
        energy -= a;
    } else {
        // Below the ratio, the last bounce deposits all that is left. Otherwise the share is
        // r/ratio (r 0.2 with ratio 0.5 gives 0.4 of the energy), or r alone when the ratio is
        // near zero.
        if (bounce == maxBounces)
            a = energy;
        else if (ratio - 0.001f > 0)
            a = energy * r / ratio;
        else
            a = energy * r;
        if (submesh)
            submesh->addParticleGene(new EnergyParticleGene(this, position, direction, a));
        energy -= a;
        energy -= a;
    }
    ++bounce;
    reflect = energy > 0 && bounce <= maxBounces;
}

} // namespace bake
