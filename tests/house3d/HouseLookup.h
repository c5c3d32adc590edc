#pragma once

#include "house3d/CHouse.h"
#include "house3d/SurfaceMath.h"

#include <cmath>

// Surfaces of a house found by where they stand on the plan, not by name.

// The wall face whose line passes through plan point (x, y); null for none.
inline HOUSE3D::CWallMesh* faceThrough(const HOUSE3D::CHouse& house, float x, float y)
{
    for (const auto& [id, wall] : house.getWalls())
        for (const auto& [index, face] : wall->getFaces()) {
            const auto whole = face->getOpeningCorners().find(0);
            if (whole == face->getOpeningCorners().end())
                continue;
            const HOUSE3D::Vec3 a = whole->second.first, b = whole->second.second;
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length <= 0)
                continue;
            const float along = ((x - a.x) * dx + (y - a.z) * dz) / length;
            const float across = ((x - a.x) * dz - (y - a.z) * dx) / length;
            if (std::fabs(across) <= 0.5f && along > 0 && along < length)
                return face.get();
        }
    return nullptr;
}

// The room whose floor covers plan point (x, y), edges included; null for none.
inline HOUSE3D::CRoom* roomAt(const HOUSE3D::CHouse& house, float x, float y)
{
    auto side = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (const auto& [id, room] : house.getRooms()) {
        const auto& v = room->getFloor().getVertices();
        const auto t = HOUSE3D::SurfaceMath::wholeTriangles(room->getFloor().getIndices(), v.size());
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto &a = v[t[i]], &b = v[t[i + 1]], &c = v[t[i + 2]];
            const float s1 = side(a.x, a.z, b.x, b.z, x, y);
            const float s2 = side(b.x, b.z, c.x, c.z, x, y);
            const float s3 = side(c.x, c.z, a.x, a.z, x, y);
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                return room.get();
        }
    }
    return nullptr;
}
