#pragma once

#include <array>
#include <string>
#include <vector>

namespace HOUSE3D {

class CHouse;
class CSurfaceMesh;

/// A point or vector on the plan, seen from above (scene x and z).
struct Flat {
    double x = 0;
    double y = 0;
};

/// What the user gave a surface: its texture and how it lies (tile size in
/// scene units, rotation in degrees, offset as the surface keeps it).
struct SurfaceLook {
    std::string texture;
    float width = 0;
    float height = 0;
    float rotation = 0;
    float uOffset = 0;
    float vOffset = 0;
};

/// Where a wall face stands, seen from above: its wall's centre line (a
/// point on it and a unit direction), the face's extent along that line,
/// and the side of the line the face lies on (a unit vector from the line
/// towards the face).
struct FaceFootprint {
    Flat origin;
    Flat direction;
    double from = 0;
    double to = 0;
    Flat side;
};

/// A floor seen from above: its triangles and their bounds.
struct RoomFootprint {
    std::vector<std::array<Flat, 3>> triangles;
    Flat min, max;
};

/// The old face whose look a face takes: of the faces on the same side of
/// the same line, the one it overlaps most; -1 when none overlaps it. Wall
/// and face numbers play no part: they change with the plan.
int matchFace(const FaceFootprint& face, const std::vector<FaceFootprint>& old);

/// The area two floors share.
double overlapArea(const RoomFootprint& a, const RoomFootprint& b);

/// The old room whose floor and ceiling looks a room takes: the one it
/// overlaps most; -1 when none overlaps it.
int matchRoom(const RoomFootprint& room, const std::vector<RoomFootprint>& old);

/// The wall faces, floors and ceilings of a house, each with its look (the
/// texture empty for a plain one) and where it stands, kept while the house
/// is rebuilt.
struct HouseLooks {
    struct Face {
        FaceFootprint where;
        SurfaceLook look; ///< texture empty: a plain face
    };
    struct Room {
        RoomFootprint where;
        SurfaceLook floor;   ///< texture empty: a plain floor
        SurfaceLook ceiling; ///< texture empty: a plain ceiling
    };
    std::vector<Face> faces;
    std::vector<Room> rooms;
    /// Textured background-wall panels and edge faces: no rebuild keeps them.
    int otherTextured = 0;

    /// How many of the surfaces are textured.
    int textured() const;
};

HouseLooks captureLooks(const CHouse& house);

struct CarryCount {
    int carried = 0; ///< textured old surfaces whose look at least one new surface took
    int lost = 0;    ///< textured old surfaces that no new surface took
};

/// Gives each wall face, floor and ceiling of a freshly built house the look
/// of its match in `old` (matchFace, matchRoom); surfaces without a match
/// stay plain. The surfaces must be built.
CarryCount carryLooks(const HouseLooks& old, CHouse& house);

} // namespace HOUSE3D
