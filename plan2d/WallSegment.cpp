/*
 * Keeps a wall line with its windows and doors, and edits it. Openings are inserted in order of
 * their end 1's distance from the start, found by point, cut off at a split and gathered in at a
 * merge. Every insertion goes through addWindow or addDoor, so the height and spacing checks apply
 * to each opening that splitAt or merge moves, and a refused opening is dropped. wallWindowOf and
 * wallDoorOf turn plan openings, given by centre and width, into this two-end form.
 */
#include "plan2d/WallSegment.h"

#include "plan2d/PlanWall.h"

#include <cmath>

WallWindow::WallWindow(float x1, float y1, float x2, float y2, float depth, float height, float sill)
    : x1(x1), y1(y1), x2(x2), y2(y2), height(height), depth(depth), sill(sill)
{
}

WallDoor::WallDoor(std::uint8_t side, float x1, float y1, float x2, float y2, float width2,
                   float height, std::uint8_t facing, float dx, float dy)
    : x1(x1), y1(y1), x2(x2), y2(y2), width2(width2), height(height), side(side), facing(facing),
      dx(dx), dy(dy)
{
}

WallSegment::WallSegment(float thickness, float height, float x1, float y1, float x2, float y2)
    : x1(x1), y1(y1), x2(x2), y2(y2), thickness(thickness), height(height)
{
}

bool openingTooTall(float wallHeight, float top)
{
    // Keeps one unit of margin; e.g. a wall of 250 fits a top of 249, since 250 < 250 is false,
    // but not a top of 249.5.
    return wallHeight < top + 1.f;
}

namespace {

template <class Opening>
PlanPoint endOne(const Opening& o)
{
    return {o.x1, o.y1};
}

template <class Opening>
PlanPoint endTwo(const Opening& o)
{
    return {o.x2, o.y2};
}

// Inserts by distance of end 1 from the start; refuses one within 1 unit of
// another's end 1.
template <class Opening>
bool insertOrdered(std::vector<Opening>& list, const Opening& opening, PlanPoint start)
{
    const float d = pointDistance(start, endOne(opening));
    for (auto it = list.begin(); it != list.end(); ++it) {
        const float b = pointDistance(start, endOne(*it));
        // The list is sorted, so the first entry at least 1 unit farther than the new one is the
        // insertion point; e.g. with entries at 10 and 30, a new 20 goes before 30, while 30.5 is
        // refused at 30.
        if (b - d >= 1.f) {
            list.insert(it, opening);
            return true;
        }
        if (std::fabs(d - b) < 1.f)
            return false;
    }
    // Farther than every entry, or the list was empty.
    list.push_back(opening);
    return true;
}

template <class Opening>
bool findSpanning(const std::vector<Opening>& list, PlanPoint p, std::size_t& index)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PlanPoint a = endOne(list[i]) - p;
        const PlanPoint b = endTwo(list[i]) - p;
        // The dot product of the vectors from p to both ends is negative only inside the circle
        // whose diameter is the opening; e.g. for ends (0,0) and (10,0), p = (5,3) gives -16 and
        // spans, while p = (5,5) gives 0 and does not.
        if (a.x * b.x + a.y * b.y <= -0.5f) {
            index = i;
            return true;
        }
    }
    return false;
}

// Unit direction of an opening, turned to point towards the wall's start.
PlanPoint towardsStart(float dx, float dy, PlanPoint start, PlanPoint end)
{
    PlanPoint u{dx, dy};
    normalise2(u);
    PlanPoint back = start - end;
    normalise2(back);
    // Flipped so that its dot product with end->start is not negative.
    if (u.x * back.x + u.y * back.y < 0.f)
        u = u * -1.f;
    return u;
}

} // namespace

bool WallSegment::addWindow(const WallWindow& window)
{
    if (openingTooTall(height, window.sill + window.height))
        return false;
    return insertOrdered(windows, window, start());
}

bool WallSegment::addDoor(const WallDoor& door)
{
    if (openingTooTall(height, door.height))
        return false;
    return insertOrdered(doors, door, start());
}

bool WallSegment::removeWindow(std::size_t index)
{
    if (index >= windows.size())
        return false;
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool WallSegment::removeDoor(std::size_t index)
{
    if (index >= doors.size())
        return false;
    doors.erase(doors.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool WallSegment::findWindowSpanning(PlanPoint p, std::size_t& index) const
{
    return findSpanning(windows, p, index);
}

bool WallSegment::findDoorSpanning(PlanPoint p, std::size_t& index) const
{
    return findSpanning(doors, p, index);
}

bool WallSegment::splitAt(WallSegment& piece, PlanPoint p)
{
    piece.windows.clear();
    piece.doors.clear();
    piece.thickness = thickness;
    piece.height = height;
    const PlanPoint s = start();
    const float c = pointDistance(s, p);
    // If p is no farther from the start than the end is, the piece runs from p to the old end;
    // otherwise p lies past the end, and the piece runs from the old end to p.
    if (length() >= c) {
        piece.x1 = p.x;
        piece.y1 = p.y;
        piece.x2 = x2;
        piece.y2 = y2;
    } else {
        piece.x1 = x2;
        piece.y1 = y2;
        piece.x2 = p.x;
        piece.y2 = p.y;
    }
    x2 = p.x;
    y2 = p.y;
    // Openings are sorted by distance, so popping from the back takes exactly those whose end 1
    // lies at or beyond p; the piece re-sorts them against its own start.
    while (!windows.empty() && pointDistance(s, endOne(windows.back())) >= c) {
        piece.addWindow(windows.back());
        windows.pop_back();
    }
    while (!doors.empty() && pointDistance(s, endOne(doors.back())) >= c) {
        piece.addDoor(doors.back());
        doors.pop_back();
    }
    return true;
}

void WallSegment::merge(const WallSegment& other)
{
    const PlanPoint a = start(), g = end(), b = other.start(), e = other.end();
    const float dist[6] = {pointDistance(a, b), pointDistance(a, e), pointDistance(g, b),
                           pointDistance(g, e), pointDistance(a, g), pointDistance(b, e)};
    int decide = 0;
    // Picks the first of the largest distances, with ties going to the lowest index; the two
    // points farthest apart become the new ends.
    for (int k = 0; k < 6; ++k) {
        bool largest = true;
        for (int j = 0; j < 6; ++j)
            if (j != k && dist[k] < dist[j])
                largest = false;
        if (largest) {
            decide = k;
            break;
        }
    }

    auto insertOthers = [&] {
        for (const WallWindow& w : other.windows)
            addWindow(w);
        for (const WallDoor& d : other.doors)
            addDoor(d);
    };
    // New start: own openings are re-inserted against it after the other's.
    auto restartFrom = [&](PlanPoint newStart, bool appendOthersAsTheyAre) {
        std::vector<WallWindow> ownWindows;
        std::vector<WallDoor> ownDoors;
        // Own openings are moved out before the start changes, so that they are re-sorted against
        // the new start.
        ownWindows.swap(windows);
        ownDoors.swap(doors);
        x1 = newStart.x;
        y1 = newStart.y;
        if (appendOthersAsTheyAre) {
            windows = other.windows;
            doors = other.doors;
        } else {
            insertOthers();
        }
        for (const WallWindow& w : ownWindows)
            addWindow(w);
        for (const WallDoor& d : ownDoors)
            addDoor(d);
    };

    switch (decide) {
    case 0: // |A-B|
        x2 = b.x;
        y2 = b.y;
        insertOthers();
        break;
    case 1: // |A-E|
        x2 = e.x;
        y2 = e.y;
        insertOthers();
        break;
    case 2: // |G-B|
        // The other already starts at B, the new start, so its openings are in order and are
        // copied as they are.
        restartFrom(b, true);
        break;
    case 3: // |G-E|
        // The other's openings are ordered from B, not from E, so they are re-inserted against the
        // new start.
        restartFrom(e, false);
        break;
    case 4: // |A-G|: this already spans both
        insertOthers();
        break;
    default: // |B-E|
        // The other spans both: this takes the other's end here and its start in restartFrom.
        x2 = e.x;
        y2 = e.y;
        restartFrom(b, true);
        break;
    }
}

WallWindow wallWindowOf(const PlanWindow& window, PlanPoint start, PlanPoint end)
{
    const PlanPoint u = towardsStart(window.dx, window.dy, start, end);
    const PlanPoint c{window.x, window.y};
    // E.g. centre (50,0), width 20, wall (0,0)->(100,0) and direction (1,0): u becomes (-1,0), so
    // e1 = (40,0) and e2 = (60,0).
    const PlanPoint e1 = c + u * (window.width / 2);
    const PlanPoint e2 = c - u * (window.width / 2);
    return WallWindow(e1.x, e1.y, e2.x, e2.y, window.depth, window.height, window.sill);
}

WallDoor wallDoorOf(const PlanDoor& door, PlanPoint start, PlanPoint end)
{
    const PlanPoint u = towardsStart(door.dx, door.dy, start, end);
    const PlanPoint c{door.x, door.y};
    const PlanPoint e1 = c + u * (door.width / 2);
    const PlanPoint e2 = c - u * (door.width / 2);
    return WallDoor(door.side, e1.x, e1.y, e2.x, e2.y, door.width2, door.height, door.facing,
                    door.dx, door.dy);
}
