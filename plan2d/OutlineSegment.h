#pragma once

// One straight piece of a wall's outline in plan units.
struct OutlineSegment
{
    float x1 = 0.f;
    float y1 = 0.f;
    float x2 = 0.f;
    float y2 = 0.f;
};
