#pragma once

#include "house3d/Vec3.h"

namespace HOUSE3D {

/// One unit of the house that is shown, hidden and picked as a whole.
struct PickInfo {
    /// Kinds of unit.
    static constexpr int kExteriorWall = 0, kInteriorWall = 1, kFloor = 2, kCeiling = 3, kExteriorPanels = 4,
                         kInteriorPanels = 5;

    int kind = 0;
    Vec3 normal;
    Vec3 point;
    bool visible = true;
};

} // namespace HOUSE3D
