#include "bake/EnergyParticleGene.h"

#include "bake/HemiSphere.h"

namespace bake {

bool EnergyParticleGene::isInHemiShpere(const HemiSphere& h) const { return h.containPosition(position, direction); }

} // namespace bake
