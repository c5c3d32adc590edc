/*
 * Keeps the textures of a house's surfaces across a rebuild from its plan. captureLooks runs on
 * the old house. It records each built wall face's place on its wall's centre line and each room's
 * floor triangles as seen from above, with their looks. carryLooks runs once the new surfaces are
 * built: each new face and room takes the look of the old one it overlaps most. Matching uses
 * geometry only, and the returned counts tell how many textured old surfaces were carried or lost.
 */
#include "house3d/SurfaceCarry.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CHouse.h"
#include "house3d/SurfaceMath.h"

#include <algorithm>
#include <cmath>

namespace HOUSE3D {

namespace {

// Plan coordinates are whole units: lines within two units of each other
// and half a degree of each other's direction are one line.
constexpr double kLineDistance = 2.0;
constexpr double kParallel = 0.01;
// Touching at an end, or sharing a sliver, is no overlap.
constexpr double kLeastOverlap = 1.0;
// In square plan units: matchRoom takes an old room only when more than this area is shared.
constexpr double kLeastArea = 1.0;

Flat operator-(Flat a, Flat b) { return {a.x - b.x, a.y - b.y}; }
Flat operator+(Flat a, Flat b) { return {a.x + b.x, a.y + b.y}; }
Flat operator*(Flat a, double s) { return {a.x * s, a.y * s}; }
double dot(Flat a, Flat b) { return a.x * b.x + a.y * b.y; }
// With unit vectors, cross gives the sine of their angle; with one unit direction, a point's
// signed distance from that line.
double cross(Flat a, Flat b) { return a.x * b.y - a.y * b.x; }

Flat unit(Flat v)
{
    const double l = std::sqrt(dot(v, v));
    // A zero, tiny or non-finite length gives the zero vector, which callers test for as no
    // direction.
    if (!(l > 1e-9) || !std::isfinite(l))
        return {};
    return {v.x / l, v.y / l};
}

Flat flat(const Vec3& v) { return {v.x, v.z}; }

bool sameLineAndSide(const FaceFootprint& a, const FaceFootprint& b)
{
    // Antiparallel directions pass too; overlapAlong projects onto b's line, so a's direction sign
    // does not matter.
    if (std::fabs(cross(a.direction, b.direction)) > kParallel)
        return false;
    if (std::fabs(cross(b.direction, a.origin - b.origin)) > kLineDistance)
        return false;
    // Sides more than 60 degrees apart count as different sides, so a wall's two faces, whose
    // sides point apart, do not match each other.
    return dot(a.side, b.side) > 0.5;
}

// The overlap of a's extent with b's, measured along b's line.
double overlapAlong(const FaceFootprint& a, const FaceFootprint& b)
{
    const Flat start = a.origin + a.direction * a.from;
    const Flat end = a.origin + a.direction * a.to;
    const double s = dot(start - b.origin, b.direction);
    const double e = dot(end - b.origin, b.direction);
    // The intersection of the two intervals, negative when apart: a projected to 2..8 and b at
    // 5..12 give min(8, 12) - max(2, 5) = 3.
    return std::min(std::max(s, e), std::max(b.from, b.to)) - std::max(std::min(s, e), std::min(b.from, b.to));
}

double signedArea(const std::vector<Flat>& polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        twice += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return twice / 2;
}

std::array<Flat, 3> counterClockwise(std::array<Flat, 3> t)
{
    // The inside test keeps points left of each edge, which needs counter-clockwise corners.
    if (cross(t[1] - t[0], t[2] - t[0]) < 0)
        std::swap(t[1], t[2]);
    return t;
}

// The part of `subject` inside the triangle `corners`.
std::vector<Flat> clipConvex(std::vector<Flat> subject, const std::array<Flat, 3>& corners)
{
    const std::array<Flat, 3> clip = counterClockwise(corners);
    // One clipping pass per triangle edge; once nothing is left the remaining edges are skipped.
    for (std::size_t e = 0; e < 3 && !subject.empty(); ++e) {
        const Flat a = clip[e];
        const Flat b = clip[(e + 1) % 3];
        auto inside = [&](Flat p) { return cross(b - a, p - a) >= 0; };
        std::vector<Flat> kept;
        for (std::size_t i = 0; i < subject.size(); ++i) {
            const Flat p = subject[i];
            const Flat q = subject[(i + 1) % subject.size()];
            const bool pIn = inside(p);
            const bool qIn = inside(q);
            if (pIn)
                kept.push_back(p);
            if (pIn != qIn) {
                const double dp = cross(b - a, p - a);
                const double dq = cross(b - a, q - a);
                // Exactly one of p and q is inside, so dp and dq differ in sign and dp - dq is not
                // zero. Example: dp = 2, dq = -6 puts the crossing a quarter of the way from p to
                // q.
                kept.push_back(p + (q - p) * (dp / (dp - dq)));
            }
        }
        subject.swap(kept);
    }
    return subject;
}

bool boundsMeet(const RoomFootprint& a, const RoomFootprint& b)
{
    // Strict comparisons: boxes that only touch are apart, and overlapArea returns 0 without
    // clipping.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

SurfaceLook lookOf(const CSurfaceMesh& mesh)
{
    SurfaceLook look;
    look.texture = mesh.getTextureName();
    look.width = mesh.getTextureWidth();
    look.height = mesh.getTextureHeight();
    look.rotation = mesh.getTextureRotation();
    look.uOffset = mesh.getTextureOffsetU();
    look.vOffset = mesh.getTextureOffsetV();
    return look;
}

void applyLook(CSurfaceMesh& mesh, const SurfaceLook& look)
{
    mesh.setTextureName(look.texture);
    mesh.setTextureSize(look.width, look.height);
    mesh.setTextureRotation(look.rotation);
    mesh.setTextureOffset(look.uOffset, look.vOffset);
    // Runs after all setters, so it sees the complete new look.
    mesh.updateTextureCoords();
}

// A face's ends on the plan: the first box of a built or restored face is
// the face's start and end at the floor and at the top.
bool faceEnds(const CWallMesh& face, Flat& start, Flat& end)
{
    const auto& corners = face.getOpeningCorners();
    const auto whole = corners.find(0);
    // An unbuilt face, or one without entry 0, has no ends; start and end stay unchanged.
    if (!face.isBuilt() || whole == corners.end())
        return false;
    start = flat(whole->second.first);
    end = flat(whole->second.second);
    return true;
}

FaceFootprint footprintOnLine(Flat origin, Flat direction, Flat start, Flat end, Flat side)
{
    FaceFootprint f;
    f.origin = origin;
    f.direction = direction;
    // from and to are the ends' projections and may come in either order: origin (0, 0), direction
    // (1, 0), ends (3, 1) and (7, 1) give 3 and 7.
    f.from = dot(start - origin, direction);
    f.to = dot(end - origin, direction);
    f.side = side;
    return f;
}

// Each built face of a wall with its footprint. The centre line runs midway
// between faces 0 and 1; a further face, or a face without a partner,
// stands on its own line and its side is where it looks.
template <class Visit>
void forEachFace(const CWall& wall, Visit visit)
{
    Flat s0, e0, s1, e1;
    const auto& faces = wall.getFaces();
    const auto f0 = faces.find(0);
    const auto f1 = faces.find(1);
    const bool paired = f0 != faces.end() && f1 != faces.end() && faceEnds(*f0->second, s0, e0)
        && faceEnds(*f1->second, s1, e1);
    Flat origin, direction;
    if (paired) {
        // The mean of the four ends lies midway between the faces: faces along x from 0 to 100 at
        // plan y 10 and -10 give origin (50, 0).
        origin = (s0 + e0 + s1 + e1) * 0.25;
        direction = unit(e0 - s0);
        // A zero-length face 0 borrows face 1's direction; if both are zero, the faces take the
        // own-line branch below.
        if (direction.x == 0 && direction.y == 0)
            direction = unit(e1 - s1);
    }
    for (const auto& [index, face] : faces) {
        Flat start, end;
        if (!faceEnds(*face, start, end))
            continue;
        const Flat looks = unit(flat(face->getNormal()));
        if (paired && index < 2 && (direction.x != 0 || direction.y != 0)) {
            const Flat mid = (start + end) * 0.5;
            // The face midpoint's offset across the line: in the example above, face 0's midpoint
            // (50, 10) gives side (0, 1).
            Flat side = unit(mid - origin - direction * dot(mid - origin, direction));
            if (side.x == 0 && side.y == 0)
                side = looks; // a wall without thickness
            visit(*face, footprintOnLine(origin, direction, start, end, side));
        } else {
            const Flat own = unit(end - start);
            // A zero-length face has no direction of its own and is left out, like an unbuilt one.
            if (own.x == 0 && own.y == 0)
                continue;
            visit(*face, footprintOnLine((start + end) * 0.5, own, start, end, looks));
        }
    }
}

RoomFootprint groundFootprint(const CSurfaceMesh& ground)
{
    RoomFootprint f;
    const std::vector<Vec3>& v = ground.getVertices();
    const std::vector<std::uint32_t> t = SurfaceMath::wholeTriangles(ground.getIndices(), v.size());
    bool first = true;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        std::array<Flat, 3> tri{flat(v[t[i]]), flat(v[t[i + 1]]), flat(v[t[i + 2]])};
        f.triangles.push_back(tri);
        for (const Flat& p : tri) {
            if (first) {
                // The first point seeds both corners; with no triangles min and max stay at zero.
                f.min = f.max = p;
                first = false;
            }
            f.min = {std::min(f.min.x, p.x), std::min(f.min.y, p.y)};
            f.max = {std::max(f.max.x, p.x), std::max(f.max.y, p.y)};
        }
    }
    return f;
}

RoomFootprint roomFootprint(const CRoom& room)
{
    RoomFootprint f = groundFootprint(room.getFloor());
    // A room whose floor yields no triangles is placed by its ceiling.
    return f.triangles.empty() ? groundFootprint(room.getCeiling()) : f;
}

} // namespace

int matchFace(const FaceFootprint& face, const std::vector<FaceFootprint>& old)
{
    int best = -1;
    // Starting at kLeastOverlap makes 1 unit or less no match; strict > keeps the earlier of equal
    // overlaps.
    double most = kLeastOverlap;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!sameLineAndSide(face, old[i]))
            continue;
        const double overlap = overlapAlong(face, old[i]);
        if (overlap > most) {
            most = overlap;
            best = static_cast<int>(i);
        }
    }
    return best;
}

double overlapArea(const RoomFootprint& a, const RoomFootprint& b)
{
    if (!boundsMeet(a, b))
        return 0;
    double area = 0;
    // Pairwise clipping, summed; this equals the shared area when neither footprint's own
    // triangles overlap one another.
    for (const auto& ta : a.triangles)
        for (const auto& tb : b.triangles) {
            const std::vector<Flat> shared = clipConvex({ta[0], ta[1], ta[2]}, tb);
            if (shared.size() >= 3)
                area += std::fabs(signedArea(shared));
        }
    return area;
}

int matchRoom(const RoomFootprint& room, const std::vector<RoomFootprint>& old)
{
    int best = -1;
    // As in matchFace: area of 1 or less is no match, and ties keep the earlier room.
    double most = kLeastArea;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const double area = overlapArea(room, old[i]);
        if (area > most) {
            most = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int HouseLooks::textured() const
{
    // otherTextured adds surfaces that are never matched, so carryLooks counts them as lost.
    int n = otherTextured;
    for (const Face& f : faces)
        n += !f.look.texture.empty();
    for (const Room& r : rooms)
        n += int(!r.floor.texture.empty()) + int(!r.ceiling.texture.empty());
    return n;
}

HouseLooks captureLooks(const CHouse& house)
{
    // Plain surfaces are kept too: a surface takes the look of what it
    // overlaps most, plain or not.
    HouseLooks looks;
    for (const auto& [id, wall] : house.getWalls()) {
        std::vector<const CWallMesh*> placed;
        // Faces that forEachFace places are noted, so the loop below can count the textured ones
        // it skipped.
        forEachFace(*wall, [&](const CWallMesh& face, const FaceFootprint& where) {
            placed.push_back(&face);
            looks.faces.push_back({where, lookOf(face)});
        });
        for (const auto& [index, face] : wall->getFaces()) {
            // A textured face that stands nowhere cannot be matched.
            if (!face->getTextureName().empty()
                && std::find(placed.begin(), placed.end(), face.get()) == placed.end())
                ++looks.otherTextured;
            for (const auto& [k, panel] : face->getPanels())
                looks.otherTextured += !panel->getTextureName().empty();
        }
        for (const auto& [number, edge] : wall->getEdgeMeshes())
            for (const auto& [k, sub] : edge->getSubMeshes())
                looks.otherTextured += !sub->getTextureName().empty();
    }
    for (const auto& [id, room] : house.getRooms()) {
        HouseLooks::Room kept;
        kept.where = roomFootprint(*room);
        kept.floor = lookOf(room->getFloor());
        kept.ceiling = lookOf(room->getCeiling());
        // A room with neither floor nor ceiling triangles cannot be matched by area; its textures
        // only add to the lost.
        if (kept.where.triangles.empty()) {
            looks.otherTextured += int(!kept.floor.texture.empty()) + int(!kept.ceiling.texture.empty());
            continue;
        }
        looks.rooms.push_back(std::move(kept));
    }
    return looks;
}

CarryCount carryLooks(const HouseLooks& old, CHouse& house)
{
    std::vector<FaceFootprint> oldFaces;
    for (const HouseLooks::Face& f : old.faces)
        oldFaces.push_back(f.where);
    std::vector<RoomFootprint> oldRooms;
    for (const HouseLooks::Room& r : old.rooms)
        oldRooms.push_back(r.where);
    // Flags per old surface: several new surfaces may take one old look, but it counts once.
    std::vector<bool> faceTaken(old.faces.size(), false);
    std::vector<bool> floorTaken(old.rooms.size(), false), ceilingTaken(old.rooms.size(), false);

    for (const auto& [id, wall] : house.getWalls())
        forEachFace(*wall, [&](CWallMesh& face, const FaceFootprint& where) {
            const int m = matchFace(where, oldFaces);
            if (m < 0)
                return;
            const SurfaceLook& look = old.faces[std::size_t(m)].look;
            // A plain match leaves the new face as built and the old face untaken.
            if (look.texture.empty())
                return;
            applyLook(face, look);
            faceTaken[std::size_t(m)] = true;
        });
    for (const auto& [id, room] : house.getRooms()) {
        const int m = matchRoom(roomFootprint(*room), oldRooms);
        if (m < 0)
            continue;
        const HouseLooks::Room& match = old.rooms[std::size_t(m)];
        if (!match.floor.texture.empty()) {
            applyLook(room->getFloor(), match.floor);
            floorTaken[std::size_t(m)] = true;
        }
        if (!match.ceiling.texture.empty()) {
            applyLook(room->getCeiling(), match.ceiling);
            ceilingTaken[std::size_t(m)] = true;
        }
    }

    CarryCount count;
    for (bool taken : faceTaken)
        count.carried += taken;
    for (std::size_t i = 0; i < old.rooms.size(); ++i)
        count.carried += int(floorTaken[i]) + int(ceilingTaken[i]);
    // Example: 7 textured old surfaces, 4 taken, give carried 4 and lost 3; otherTextured always
    // falls among the lost.
    count.lost = old.textured() - count.carried;
    return count;
}

} // namespace HOUSE3D
