#pragma once

#include <OgreMesh.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace bake {

/// An axis-aligned block of a sample model, by its two corners.
struct SampleBlock {
    Ogre::Vector3 min;
    Ogre::Vector3 max;
};

/// A mesh of one submesh made of blocks: 8 shared corners per block
/// (position, normal, one texture set), 16-bit indices, outward faces.
Ogre::MeshPtr makeBlockMesh(const std::string& name, const std::vector<SampleBlock>& blocks,
                            const std::string& material);

/// A plain material of one pass in the default group, when it does not exist yet.
void makeSampleMaterial(const std::string& name, float grey);

} // namespace bake
