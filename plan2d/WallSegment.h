#pragma once

#include "plan2d/PlanGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlanDoor;
struct PlanWindow;

// A window on a wall line by its two ends; end 1 is the one nearer the start.
struct WallWindow
{
    WallWindow() = default;
    WallWindow(float x1, float y1, float x2, float y2, float depth, float height, float sill);

    float x1 = 0.f;
    float y1 = 0.f;
    float x2 = 0.f;
    float y2 = 0.f;
    float height = 0.f;
    float depth = 0.f;
    float sill = 0.f;
};

// A door on a wall line by its two ends; (dx, dy) is the plan door's direction
// as stored, not reoriented.
struct WallDoor
{
    WallDoor() = default;
    WallDoor(std::uint8_t side, float x1, float y1, float x2, float y2, float width2, float height,
             std::uint8_t facing, float dx, float dy);

    float x1 = 0.f;
    float y1 = 0.f;
    float x2 = 0.f;
    float y2 = 0.f;
    float width2 = 0.f;
    float height = 0.f;
    std::uint8_t side = 1;
    std::uint8_t facing = 1;
    float dx = 0.f;
    float dy = 0.f;
};

// A wall line with its openings kept in order of their end 1's distance from
// the start. Used by the wall merge and by the 3D walls.
class WallSegment
{
public:
    WallSegment() = default;
    WallSegment(float thickness, float height, float x1, float y1, float x2, float y2);

    PlanPoint start() const { return {x1, y1}; }
    PlanPoint end() const { return {x2, y2}; }
    float length() const { return pointDistance(start(), end()); }

    // Ordered insertion. Refused (false): an opening whose top reaches within 1
    // unit of the wall's height, or whose end 1 lies within 1 unit (along the
    // wall) of another opening's end 1 of the same kind.
    bool addWindow(const WallWindow& window);
    bool addDoor(const WallDoor& door);
    bool removeWindow(std::size_t index);
    bool removeDoor(std::size_t index);

    // First opening whose span contains p ((end1 - p) . (end2 - p) <= -0.5).
    bool findWindowSpanning(PlanPoint p, std::size_t& index) const;
    bool findDoorSpanning(PlanPoint p, std::size_t& index) const;

    // Cuts this segment at p: this keeps start..p, piece gets the rest with the
    // openings that lie beyond p (those it refuses are lost). Always true.
    bool splitAt(WallSegment& piece, PlanPoint p);

    // Takes in a collinear overlapping segment of equal thickness: this grows
    // to span both and receives the other's openings (refused ones are lost).
    void merge(const WallSegment& other);

    int id1 = -1;
    int id2 = -1;
    float x1 = 0.f;
    float y1 = 0.f;
    float x2 = 0.f;
    float y2 = 0.f;
    float thickness = 0.f;
    float height = 0.f;
    std::vector<WallWindow> windows;
    std::vector<WallDoor> doors;
};

// True when an opening whose top is at `top` is too tall for a wall of
// `wallHeight`: it must stay at least 1 unit below.
bool openingTooTall(float wallHeight, float top);

// The wall-line form of a plan opening on the wall start->end: its ends are
// centre +- width/2 along the opening's direction, end 1 towards the start.
WallWindow wallWindowOf(const PlanWindow& window, PlanPoint start, PlanPoint end);
WallDoor wallDoorOf(const PlanDoor& door, PlanPoint start, PlanPoint end);
