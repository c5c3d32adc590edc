#pragma once

#include <string>

namespace yake { namespace graphics { class ISceneNode; } }

// What the 3D scene keeps of one registered entity (a model or a house part).
struct ModelRecord
{
    yake::graphics::ISceneNode* node = nullptr;
    // The resource name for a model made from a resource, else the node's name.
    std::string name;
    unsigned char flag = 0;
    int id = -1;
};
