#pragma once

#include "house3d/CWallMesh.h"

#include <memory>

// Face 1 of wall 12: 400 long along x, 280 high, a window at 200..300 (sill
// 100, top 200) and, when asked, a door at 40..130 (210 high); built through
// outline, triangulation and mesh unless `build` is false; uploaded to
// `backend` when one is given.
inline std::unique_ptr<HOUSE3D::CWallMesh> givenFace(const HOUSE3D::Vec3& normal, bool withDoor = true,
                                                     bool build = true,
                                                     HOUSE3D::IHouseMeshBackend* backend = nullptr)
{
    auto face = std::make_unique<HOUSE3D::CWallMesh>(12, 1, 280.0f, 0.0f, 0.0f, 400.0f, 0.0f);
    face->setBackend(backend);
    if (withDoor)
        face->addDoor({40, 0, 130, 0, 210});
    face->addWindow({200, 0, 300, 0, 100, 200});
    face->setNormal(normal);
    if (build) {
        face->buildOutline();
        face->triangulate();
        face->createMesh();
    }
    return face;
}

// One rectangular panel group at x 50..150, y 20..120 on the plane z = 0.
inline HOUSE3D::PanelOutline givenPanelOutline()
{
    HOUSE3D::PanelOutline o;
    o[0][0] = {{50, 20, 0}, {150, 20, 0}, {150, 120, 0}, {50, 120, 0}};
    return o;
}
