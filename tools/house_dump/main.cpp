// house_dump PLAN.txt: builds the house model of a plan text file, headless,
// and prints what was built. The first line is "rooms: N"; then each room
// (outline, holes, area in m²) and each wall (faces, openings, exterior
// flag), and per surface its vertex and triangle counts and its normal.
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CGroundMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "platform/win/MessageBox.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Plan coordinates are in these units, so areas are divided by its square to give m².
constexpr double kUnitsPerMetre = PlanModel::kUnitsPerMetre;

using Points = std::vector<std::pair<double, double>>;

// Shoelace area of the closed loop through the listed points, in plan units².
double loopArea(const Points& points, const std::vector<int>& loop)
{
    // The modulo closes the loop from the last point back to the first, and fabs makes clockwise
    // and counter-clockwise loops agree; an empty loop gives 0. Example: the square
    // (0,0),(2,0),(2,2),(0,2) sums 0 + 4 + 4 + 0 = 8, so the area is 4.
    double twice = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        // at() throws on an index outside points rather than reading past the vector.
        const auto& a = points.at(static_cast<std::size_t>(loop[i]));
        const auto& b = points.at(static_cast<std::size_t>(loop[(i + 1) % loop.size()]));
        twice += a.first * b.second - b.first * a.second;
    }
    return std::fabs(twice) / 2;
}

void printLoop(const char* label, const Points& points, const std::vector<int>& loop)
{
    std::printf("  %s %zu:", label, loop.size());
    for (int i : loop) {
        const auto& p = points.at(static_cast<std::size_t>(i));
        std::printf(" (%g, %g)", p.first, p.second);
    }
    std::printf("\n");
}

void printSurface(const char* indent, const char* kind, const HOUSE3D::CSurfaceMesh& mesh)
{
    const HOUSE3D::MeshGeometry& g = mesh.geometry();
    const HOUSE3D::Vec3 n = mesh.getNormal();
    // indices are read as a triangle list, three per triangle; a surface that is not built is
    // flagged at the end of its line.
    std::printf("%s%s %s: vertices %zu, triangles %zu, normal (%g, %g, %g)%s\n", indent, kind,
                mesh.getName().c_str(), g.positions.size(), g.indices.size() / 3, n.x, n.y, n.z,
                mesh.isBuilt() ? "" : ", not built");
}

void printRoom(const HOUSE3D::CRoom& room)
{
    const Points& points = room.getPoints();
    double area = 0;
    // Loop 0 is the outline and counts positive; every other loop is a hole and is subtracted.
    for (const auto& [index, loop] : room.getIndexLists())
        area += index == 0 ? loopArea(points, loop) : -loopArea(points, loop);
    std::printf("room %d: area %.2f m2, holes %zu\n", room.getId(), area / (kUnitsPerMetre * kUnitsPerMetre),
                room.getIndexLists().empty() ? 0 : room.getIndexLists().size() - 1);
    for (const auto& [index, loop] : room.getIndexLists())
        printLoop(index == 0 ? "outline" : "hole", points, loop);
    printSurface("  ", "floor", room.getFloor());
    printSurface("  ", "ceiling", room.getCeiling());
}

void printWall(const HOUSE3D::CWall& wall)
{
    const WallSegment& line = wall.getLine();
    std::printf("wall %d: (%g, %g)-(%g, %g), thickness %g, height %g, %s, doors %zu, windows %zu\n", wall.getId(),
                line.x1, line.y1, line.x2, line.y2, line.thickness, line.height,
                wall.isExterior() ? "exterior" : "interior", line.doors.size(), line.windows.size());
    for (const WallDoor& d : line.doors)
        std::printf("  door (%g, %g)-(%g, %g), height %g\n", d.x1, d.y1, d.x2, d.y2, d.height);
    for (const WallWindow& w : line.windows)
        std::printf("  window (%g, %g)-(%g, %g), sill %g, height %g\n", w.x1, w.y1, w.x2, w.y2, w.sill,
                    w.height);
    // Each face is printed with its panels indented below it; edge sub-meshes follow after all
    // faces.
    for (const auto& [index, face] : wall.getFaces()) {
        printSurface("  ", "face", *face);
        for (const auto& [panelIndex, panel] : face->getPanels())
            printSurface("    ", "panel", *panel);
    }
    for (const auto& [index, box] : wall.getEdgeMeshes())
        for (const auto& [faceIndex, face] : box->getSubMeshes())
            printSurface("  ", "edge", *face);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: house_dump PLAN.txt\n");
        return 2;
    }
    // Internal inconsistencies are reported, not shown in a box.
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return win::IDOK;
    });

    PlanModel plan;
    PlanReadResult detail;
    if (!loadPlanFile(plan, argv[1], &detail)) {
        std::fprintf(stderr, "house_dump: cannot read %s (line %d: %s)\n", argv[1], detail.line,
                     detail.message.c_str());
        return 1;
    }
    // Outlines are rebuilt before the house is built, because CHouse takes plan.outlines() as they
    // stand.
    rebuildWallOutlines(plan);

    HOUSE3D::CHouse house(plan, plan.outlines());
    // buildFromPlan creates the rooms and walls; the prints below only read them.
    house.buildFromPlan();

    // The room count is the first output line, and every room is printed before any wall.
    std::printf("rooms: %zu\n", house.getRooms().size());
    for (const auto& [id, room] : house.getRooms())
        printRoom(*room);
    for (const auto& [id, wall] : house.getWalls())
        printWall(*wall);
    return 0;
}
