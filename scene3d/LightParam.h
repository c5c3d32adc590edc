#pragma once

#include <OgreColourValue.h>

#include <string>

// The light settings of one model: a model whose node has them is baked as a
// light source, not as a surface.
class LightParam
{
public:
    float energy = 1.0f;
    Ogre::ColourValue colour = Ogre::ColourValue::White; // alpha always 1
    unsigned int particleCount = 10000;
    float angle = 180.0f; // cone angle, degrees
    int bounces = 10;
    float range = 10000.0f;
    std::string name; // the scene node's name
};
