/*
 * A wall built from a plan line: the constructor derives the two plan normals, addWallMesh adds
 * faces 0 and 1 (the two sides) and any further ones, and a FaceLine per face records its
 * openings. addDoor and addWindow move an opening half the thickness onto each side, check that it
 * fits, insert it in order and remake the face objects. Normals come from setOuterNormal or
 * computeNormals; CWallMesh::buildOutline reads them, so they must be set before buildSideMeshes.
 * buildEdgeMeshes closes the thickness with boxes, and every child mesh receives backend_.
 */
#include "house3d/CWall.h"

#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "house3d/PlanRounding.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace HOUSE3D {

namespace {

float dot2(PlanPoint a, PlanPoint b)
{
    return a.x * b.x + a.y * b.y;
}

PlanPoint midpoint(PlanPoint a, PlanPoint b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

Vec3 flat(PlanPoint v)
{
    // Plan y becomes world z, with height along world y.
    return {v.x, 0.0f, v.y};
}

PlanPoint unit(PlanPoint v)
{
    normalise2(v); // a zero vector stays zero
    return v;
}

} // namespace

CWall::CWall(int id, float thickness, float height, float x1, float y1, float x2, float y2)
    : line_(thickness, height, x1, y1, x2, y2), id_(id)
{
    computeLineNormals();
}

CWall::CWall() = default;

void CWall::setBackend(IHouseMeshBackend* backend)
{
    backend_ = backend;
    for (auto& [index, face] : faces_)
        face->setBackend(backend);
    for (auto& [number, edge] : edgeMeshes_)
        edge->setBackend(backend);
}

CWall::~CWall()
{
    faces_.clear();
    edgeMeshes_.clear();
}

void CWall::computeLineNormals()
{
    // For a direction (1,0), nR_ is (0,-1) and nL_ is (0,1).
    const PlanPoint d = unit(line_.end() - line_.start());
    nR_ = {d.y, -d.x};
    nL_ = {-d.y, d.x};
}

void CWall::addWallMesh(float x1, float y1, float x2, float y2)
{
    // The next key is the face count, so the first two calls make faces 0 and 1, which openings
    // and normals rely on.
    const int index = static_cast<int>(faces_.size());
    faces_[index] = std::make_unique<CWallMesh>(id_, index, line_.height, x1, y1, x2, y2);
    faces_[index]->setBackend(backend_);
    faceLines_[index] = FaceLine{{x1, y1}, {x2, y2}, {}, {}};
}

bool CWall::addDoor(const WallDoor& door)
{
    // An opening needs faces 0 and 1.
    if (faces_.size() < 2)
        return false;
    FaceOpening o;
    o.line1 = {door.x1, door.y1};
    o.line2 = {door.x2, door.y2};
    // A door starts at the floor.
    o.low = 0;
    o.high = door.height;
    if (!placeOpening(o, true))
        return false;
    // Recorded on the centre line only when placeOpening has passed its fit checks.
    line_.addDoor(door);
    return true;
}

bool CWall::addWindow(const WallWindow& window)
{
    if (faces_.size() < 2) {
        showHouseMessage("error,Wall,line 105");
        return false;
    }
    FaceOpening o;
    o.line1 = {window.x1, window.y1};
    o.line2 = {window.x2, window.y2};
    o.low = window.sill;
    o.high = window.sill + window.height;
    if (!placeOpening(o, false))
        return false;
    line_.addWindow(window);
    return true;
}

bool CWall::placeOpening(const FaceOpening& opening, bool door)
{
    const FaceLine& f0 = faceLines_[0];
    const FaceLine& f1 = faceLines_[1];
    const float half = line_.thickness / 2;
    // 0 when face 0 lies on the nR_ side: for line (0,0)-(400,0) with face 0 at y=-10 and face 1
    // at y=10, the dot product is 20, so rSide is 0.
    const int rSide = dot2(nR_, midpoint(f0.start, f0.end) - midpoint(f1.start, f1.end)) > 0 ? 0 : 1;
    // order[0] is the face on the nR_ side and order[1] the face on the nL_ side.
    const int order[2] = {rSide, 1 - rSide};

    FaceOpening moved[2] = {opening, opening};
    for (int k = 0; k < 2; ++k) {
        // With thickness 20, ends (100,0) and (190,0) move to (100,-10) and (190,-10) on the nR_
        // face.
        const PlanPoint shift = (k == 0 ? nR_ : nL_) * half;
        FaceOpening& m = moved[order[k]];
        m.end1 = roundPlanPoint(opening.line1 + shift);
        m.end2 = roundPlanPoint(opening.line2 + shift);
    }

    for (int face = 0; face < 2; ++face) {
        const FaceLine& f = faceLines_[face];
        const FaceOpening& m = moved[face];
        // Both faces are checked against their truncated extent before anything is inserted, so a
        // misfit changes nothing.
        const float fx0 = std::trunc(std::min(f.start.x, f.end.x));
        const float fx1 = std::trunc(std::max(f.start.x, f.end.x));
        const float fy0 = std::trunc(std::min(f.start.y, f.end.y));
        const float fy1 = std::trunc(std::max(f.start.y, f.end.y));
        if (std::min(m.end1.x, m.end2.x) < fx0 || std::max(m.end1.x, m.end2.x) > fx1
            || std::min(m.end1.y, m.end2.y) < fy0 || std::max(m.end1.y, m.end2.y) > fy1)
            return false;
        // An end within 1 unit of a face corner is refused.
        for (const PlanPoint& p : {m.end1, m.end2})
            if (pointDistance(p, f.start) <= 1.0f || pointDistance(p, f.end) <= 1.0f)
                return false;
    }

    for (int k = 0; k < 2; ++k) {
        const int face = order[k];
        const FaceLine& f = faceLines_[face];
        FaceOpening m = moved[face];
        const float d1s = pointDistance(m.end1, f.start);
        const float d2s = pointDistance(m.end2, f.start);
        const float d1e = pointDistance(m.end1, f.end);
        const float d2e = pointDistance(m.end2, f.end);
        // end1 should be nearer the face start; when both ends are reversed the line ends are
        // swapped with them, so pairing with the other face still works.
        if (d2e <= d1e && d1s <= d2s) {
            // already in face order
        } else if (d2e > d1e && d1s > d2s) {
            std::swap(m.end1, m.end2);
            std::swap(m.line1, m.line2);
        } else {
            // Mixed distances leave this face without the opening while the other face continues;
            // the return is still true.
            const bool nRSide = k == 0;
            if (door || rSide == 0)
                showHouseMessage(nRSide ? "error,Wall line 101" : "error,Wall line 113");
            else
                showHouseMessage(nRSide ? "error,Wall line 362" : "error,Wall line 374");
            continue;
        }
        // placeOpening returns true whatever this call answers.
        insertFaceOpening(face, m, door);
    }
    return true;
}

bool CWall::insertFaceOpening(int face, const FaceOpening& opening, bool door)
{
    FaceLine& f = faceLines_[face];
    std::vector<FaceOpening>& same = door ? f.doors : f.windows;
    const std::vector<FaceOpening>& other = door ? f.windows : f.doors;
    const float a = pointDistance(opening.end1, f.start);
    const float b = pointDistance(opening.end2, f.start);

    // at becomes the first opening whose near end lies at least 1 unit past the new far end, which
    // keeps the list sorted by distance from the face start.
    size_t at = 0;
    while (at < same.size() && pointDistance(same[at].end1, f.start) - b < 1.0f)
        ++at;
    // The previous opening must end at least 1 unit before the new one: with a door at 100..190,
    // one at 150..250 is refused (150-190 < 1), while one at 200..260 goes after it.
    if (at > 0 && a - pointDistance(same[at - 1].end2, f.start) < 1.0f)
        return false;

    for (const FaceOpening& o : other) {
        const float nearD = pointDistance(o.end1, f.start);
        const float farD = pointDistance(o.end2, f.start);
        // For an opening of the other kind that overlaps along the face within 1 unit, heights
        // decide: a door 200 high against a window with sill 90 is refused, since 200 >= 89.
        if (nearD - 1.0f <= b && farD + 1.0f >= a) {
            // A door reaching up to a window's sill, or a window down to a door's top.
            if (door && opening.high >= o.low - 1.0f)
                return false;
            if (!door && opening.low <= o.high + 1.0f)
                return false;
        }
    }
    same.insert(same.begin() + static_cast<long>(at), opening);
    // The face object is remade to carry the new opening list.
    refreshFace(face);
    return true;
}

void CWall::refreshFace(int face)
{
    const FaceLine& f = faceLines_[face];
    // The new face is unbuilt, and the old face's panels are not carried over; only its normal is
    // copied.
    auto mesh = std::make_unique<CWallMesh>(id_, face, line_.height, f.start.x, f.start.y, f.end.x, f.end.y);
    mesh->setBackend(backend_);
    for (const FaceOpening& d : f.doors)
        mesh->addDoor({d.end1.x, d.end1.y, d.end2.x, d.end2.y, d.high});
    for (const FaceOpening& w : f.windows)
        mesh->addWindow({w.end1.x, w.end1.y, w.end2.x, w.end2.y, w.low, w.high});
    mesh->setNormal(faces_[face]->getNormal());
    faces_[face] = std::move(mesh);
}

void CWall::setOuterNormal(const Vec3& normal)
{
    // The flag and normal are set even when the faces are missing.
    exterior_ = true;
    outerNormal_ = normal;
    if (faces_.size() < 2) {
        showHouseMessage("error,wall line 149");
        return;
    }
    faces_[0]->setNormal(normal);
    faces_[1]->setNormal(normal);
    normalsOfFurtherFaces();
}

void CWall::computeNormals()
{
    exterior_ = false;
    outerNormal_ = Vec3();
    if (faces_.size() < 2) {
        showHouseMessage("error,wall line 157");
        return;
    }
    const FaceLine& f0 = faceLines_[0];
    const FaceLine& f1 = faceLines_[1];
    // The same side test as placeOpening: the face on the nR_ side looks along nR_, e.g. face 0 at
    // y=-10 gets (0,0,-1).
    const bool zeroOnRight = dot2(nR_, midpoint(f0.start, f0.end) - midpoint(f1.start, f1.end)) > 0;
    faces_[0]->setNormal(flat(zeroOnRight ? nR_ : nL_));
    faces_[1]->setNormal(flat(zeroOnRight ? nL_ : nR_));
    normalsOfFurtherFaces();
}

void CWall::normalsOfFurtherFaces()
{
    // Faces beyond 0 and 1 look outward past the end of face 0 or 1 that they touch: touching
    // (400,-10) on the face (0,-10)-(400,-10) gives (1,0,0).
    for (auto it = faces_.begin(); it != faces_.end(); ++it) {
        if (it->first < 2)
            continue;
        const auto line = faceLines_.find(it->first);
        if (line == faceLines_.end())
            continue;
        bool matched = false;
        for (int k = 0; k < 2 && !matched; ++k) {
            const FaceLine& fk = faceLines_[k];
            for (const PlanPoint& p : {line->second.start, line->second.end}) {
                if (pointsEqual(p, fk.start)) {
                    it->second->setNormal(flat(unit(fk.start - fk.end)));
                    matched = true;
                    break;
                }
                if (pointsEqual(p, fk.end)) {
                    it->second->setNormal(flat(unit(fk.end - fk.start)));
                    matched = true;
                    break;
                }
            }
        }
        // Only a face that shares no end with face 0 or face 1 gets the message.
        if (!matched)
            showHouseMessage("error,wall line 189");
    }
}

void CWall::buildSideMeshes()
{
    for (auto& [index, face] : faces_) {
        // Each face must have its outline before it is triangulated, and its triangles before its
        // mesh is made.
        face->buildOutline();
        face->triangulate();
        face->createMesh();
    }
}

void CWall::addEdgeBox(const PlanPoint ring[4], float low, float high, bool outward)
{
    std::array<Vec3, 8> corners;
    // Corners 0..3 form the ring at low and 4..7 the same ring at high.
    for (int i = 0; i < 4; ++i) {
        corners[static_cast<size_t>(i)] = {ring[i].x, low, ring[i].y};
        corners[static_cast<size_t>(i + 4)] = {ring[i].x, high, ring[i].y};
    }
    // Numbered by count; buildEdgeMeshes clears first, so box 0 is the whole wall.
    const int number = static_cast<int>(edgeMeshes_.size());
    auto box = std::make_unique<CEdgeMesh>(id_, number, corners, outward);
    box->setBackend(backend_);
    box->rebuild();
    edgeMeshes_[number] = std::move(box);
}

void CWall::buildEdgeMeshes()
{
    if (faces_.size() < 2 || !faceLines_.count(0) || !faceLines_.count(1))
        return;
    const FaceLine& f0 = faceLines_[0];
    const FaceLine& f1 = faceLines_[1];
    // c is the cross product of face 0's direction and the step from face 0's end to face 1's end;
    // zero means face 1 is not offset from face 0's line.
    const PlanPoint u = unit(f0.end - f0.start);
    const PlanPoint v = unit(f1.end - f0.end); // zero for a wall without thickness
    const float c = u.x * v.y - v.x * u.y;
    edgeMeshes_.clear();
    // The old boxes are already cleared, so this wall ends up with none.
    if (c == 0) {
        showHouseMessage("error,Wall line 405");
        return;
    }
    auto ringOf = [c](PlanPoint a0, PlanPoint a1, PlanPoint b0, PlanPoint b1, PlanPoint ring[4]) {
        // Picks the winding by side: faces (0,-10)-(400,-10) and (0,10)-(400,10) give c=1 and the
        // ring (400,-10), (0,-10), (0,10), (400,10).
        if (c < 0) {
            ring[0] = a0, ring[1] = a1, ring[2] = b1, ring[3] = b0;
        } else {
            ring[0] = a1, ring[1] = a0, ring[2] = b0, ring[3] = b1;
        }
    };
    PlanPoint ring[4];
    ringOf(f0.start, f0.end, f1.start, f1.end, ring);
    // Box 0 spans the full height and is the only one made outward.
    addEdgeBox(ring, 0.0f, line_.height, true);

    // Each opening of face 0 with its counterpart on face 1: the one made
    // from the same ends on the centre line. An opening that one face
    // refused has no box.
    auto partner = [](const std::vector<FaceOpening>& list, const FaceOpening& o) -> const FaceOpening* {
        // Either end order matches, since placeOpening may have swapped line1 and line2 on one
        // face.
        for (const FaceOpening& p : list)
            if ((pointsEqual(p.line1, o.line1) && pointsEqual(p.line2, o.line2))
                || (pointsEqual(p.line1, o.line2) && pointsEqual(p.line2, o.line1)))
                return &p;
        return nullptr;
    };
    for (bool door : {true, false}) {
        const std::vector<FaceOpening>& list0 = door ? f0.doors : f0.windows;
        const std::vector<FaceOpening>& list1 = door ? f1.doors : f1.windows;
        for (const FaceOpening& o : list0) {
            const FaceOpening* p = partner(list1, o);
            if (!p)
                continue;
            ringOf(o.end1, o.end2, p->end1, p->end2, ring);
            addEdgeBox(ring, o.low, o.high, false);
        }
    }
}

void CWall::loadPart(const Tessel::SubMeshData& record)
{
    // Name parts 2, 3 and 4 give the wall id, the kind and the number; a panel record also goes to
    // its face, which tells it apart.
    const std::vector<std::string> parts = ObjectName::split(record.name);
    if (parts.size() < 5) {
        showHouseMessage("error,Wall line 497");
        return;
    }
    // A restored wall takes its key from the stored name.
    id_ = ObjectName::toInt(parts[2]);
    const int number = ObjectName::toInt(parts[4]);
    if (parts[3] == "wallmesh") {
        std::unique_ptr<CWallMesh>& face = faces_[number];
        if (!face) {
            face = std::make_unique<CWallMesh>();
            face->setBackend(backend_);
        }
        // A missing face or edge is made empty with the backend before its record fills it.
        face->loadFromDesc(record);
    } else if (parts[3] == "edgemesh") {
        std::unique_ptr<CEdgeMesh>& edge = edgeMeshes_[number];
        if (!edge) {
            edge = std::make_unique<CEdgeMesh>();
            edge->setBackend(backend_);
        }
        edge->loadSubMeshes(record);
    } else {
        showHouseMessage("error,Wall line 491");
    }
}

void CWall::getSceneInfo(Tessel::HouseSceneInfo& info) const
{
    // Each face fills a fresh record, and its own saveToDesc then appends its panels' records.
    for (const auto& [index, face] : faces_)
        face->saveToDesc(info, info.addSubMeshData());
    for (const auto& [number, edge] : edgeMeshes_)
        edge->exportSubMeshes(info);
}

void CWall::updateExteriorFlag()
{
    const auto f0 = faces_.find(0);
    const auto f1 = faces_.find(1);
    if (f0 == faces_.end() || f1 == faces_.end()) {
        showHouseMessage("error,Wall line 537");
        return;
    }
    const Vec3 n0 = f0->second->getNormal();
    // setOuterNormal gives both faces the same normal and computeNormals opposite ones, so a
    // positive dot product marks an exterior wall.
    if (n0.dot(f1->second->getNormal()) > 0) {
        exterior_ = true;
        outerNormal_ = n0;
    } else {
        exterior_ = false;
        outerNormal_ = Vec3();
    }
}

} // namespace HOUSE3D
