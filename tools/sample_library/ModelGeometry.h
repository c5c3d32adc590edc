#pragma once

#include <array>
#include <string>
#include <vector>

// A furniture model as plain triangles, one list per material: positions in
// scene units (62.5 per metre), y up, the bottom at 0, centred on x and z.
// The shape helpers give every face its own vertices with a flat normal and
// texture coordinates of one repeat per metre, so textures keep real sizes.
class ModelGeometry
{
public:
    struct Vertex
    {
        std::array<float, 3> p;
        std::array<float, 3> n;
        std::array<float, 2> uv;
    };
    struct Part
    {
        std::vector<Vertex> vertices;
        std::vector<unsigned> indices; // triangles, counter-clockwise seen from outside
    };

    static constexpr float kUnitsPerMetre = 62.5f;

    // Material index of every part; a part is made on first use.
    Part& part(int material);
    const std::vector<Part>& parts() const { return parts_; }

    // Sizes in metres: an axis-aligned box from (x0, y0, z0) to (x1, y1, z1).
    void box(int material, float x0, float y0, float z0, float x1, float y1, float z1);
    // An upright cylinder or cone frustum on (cx, y0, cz), radii at bottom and top.
    void frustum(int material, float cx, float y0, float cz, float rBottom, float rTop, float height,
                 int segments = 20, bool caps = true);

    // Smallest and largest corner of all vertices (zeros when empty).
    void bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const;
    // Moves the model so that it stands on y = 0 centred on x and z.
    void settle();

private:
    void quad(int material, const std::array<float, 3>& a, const std::array<float, 3>& b,
              const std::array<float, 3>& c, const std::array<float, 3>& d);

    std::vector<Part> parts_;
};
