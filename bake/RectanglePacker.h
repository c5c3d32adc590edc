#pragma once

#include <memory>
#include <vector>

namespace bake {

class PackNode;
class Rectangle;
class Triangle;

/// Packs a submesh's charts into one square atlas of 16 to 1024 texels.
class RectanglePacker {
public:
    explicit RectanglePacker(const std::vector<Rectangle*>& charts);
    ~RectanglePacker();
    RectanglePacker(const RectanglePacker&) = delete;
    RectanglePacker& operator=(const RectanglePacker&) = delete;

    /// False when the charts would not fit even shrunk to 1/16 (nothing placed).
    bool pack(unsigned& width, unsigned& height);
    void scaleTexcoords(float factor);

    PackNode* root = nullptr;
    std::vector<Triangle*> triangles;
    float atlasWidth = 16;
    float atlasHeight = 16;
    std::vector<Rectangle*> charts;
};

} // namespace bake
