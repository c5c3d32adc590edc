/*
 * Helpers shared by the house tests. MessageRecorder captures message-box text while it lives.
 * triangleArea sums the areas of a geometry record's whole triangles, and allFinite checks normals
 * and both UV sets.
 */
#pragma once

#include "house3d/HouseMessage.h"
#include "house3d/MeshGeometry.h"
#include "platform/win/MessageBox.h"

#include <cmath>
#include <string>
#include <vector>

// Records the house's messages while alive.
class MessageRecorder {
public:
    MessageRecorder()
    {
        // The replacement records the text and answers IDOK, so no dialog blocks the test.
        win::setMessageBoxFunction([this](const std::string& m, const std::string&, int) {
            messages.push_back(m);
            return win::IDOK;
        });
    }
    // The destructor clears the hook unconditionally, so nested recorders would unhook an outer
    // one; use one at a time.
    ~MessageRecorder() { win::setMessageBoxFunction(nullptr); }
    std::vector<std::string> messages;
};

// Total area of the triangles of a geometry record.
inline double triangleArea(const HOUSE3D::MeshGeometry& g)
{
    double sum = 0;
    // A trailing partial triple is skipped. Each triangle adds half the length of its edge cross
    // product.
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const auto& a = g.positions[g.indices[t]];
        const auto& b = g.positions[g.indices[t + 1]];
        const auto& c = g.positions[g.indices[t + 2]];
        sum += 0.5 * (b - a).cross(c - a).length();
    }
    return sum;
}

// Positions are not checked; only normals and both UV sets are.
inline bool allFinite(const HOUSE3D::MeshGeometry& g)
{
    for (const auto& p : g.normals)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    for (const auto* set : {&g.uv0, &g.uv1})
        for (const auto& uv : *set)
            if (!std::isfinite(uv.u) || !std::isfinite(uv.v))
                return false;
    return true;
}
