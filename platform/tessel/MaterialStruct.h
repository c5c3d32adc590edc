#pragma once

#include <string>
#include <vector>

namespace Tessel {

// A material of a model's mesh description: its name, script and textures.
struct MaterialStruct {
    struct TextureStruct {
        std::string name;  // the texture file name
        std::string name2; // a second name (the importers store the same name)

        bool operator==(const TextureStruct& o) const { return name == o.name && name2 == o.name2; }
        bool operator!=(const TextureStruct& o) const { return !(*this == o); }
    };

    std::string name;
    std::string materialFile;
    std::vector<TextureStruct> textures;

    bool operator==(const MaterialStruct& o) const
    {
        return name == o.name && materialFile == o.materialFile && textures == o.textures;
    }
    bool operator!=(const MaterialStruct& o) const { return !(*this == o); }
};

} // namespace Tessel
