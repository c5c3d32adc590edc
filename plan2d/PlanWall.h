#pragma once

#include <cstdint>
#include <list>

// A window set into a plan wall. (x, y) is its centre on the wall line and
// (dx, dy) a direction along the wall, not normalised.
struct PlanWindow
{
    // Stable handle of the record, given by the plan when the record is added
    // and kept when a drag moves it to another wall; 0 for none.
    int serial = 0;
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float depth = 0.f; // follows the wall's thickness
    float dx = 0.f;
    float dy = 0.f;
    float height = 0.f;
    float sill = 0.f; // bottom above the floor
};

// A door set into a plan wall; side and facing choose the leaf's jamb and swing.
struct PlanDoor
{
    int serial = 0; // stable handle, as for windows
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float width2 = 0.f;
    float dx = 0.f;
    float dy = 0.f;
    float height = 0.f;
    std::uint8_t side = 1;
    std::uint8_t facing = 1;
};

// A wall from corner1 to corner2. It owns its openings; copying a wall copies
// every record. The lists keep their records in place, so a record's address
// identifies it for as long as the wall lives.
struct PlanWall
{
    int id = -1;
    int corner1 = -1;
    int corner2 = -1;
    float thickness = 0.f;
    float height = 0.f;
    float length = 0.f; // as last stored by validateWall
    std::list<PlanWindow> windows;
    std::list<PlanDoor> doors;
};
