#pragma once

namespace Tessel {

// A point or vector of three floats, as stored in scene documents.
struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Point3& o) const { return !(*this == o); }
};

// A pair of floats: a texture coordinate.
struct Point2 {
    float u = 0.0f;
    float v = 0.0f;

    bool operator==(const Point2& o) const { return u == o.u && v == o.v; }
    bool operator!=(const Point2& o) const { return !(*this == o); }
};

} // namespace Tessel
