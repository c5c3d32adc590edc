/*
 * Keeps the floor plan as id-keyed maps of walls and corners, each corner listing its walls in
 * angular order and each wall holding lists of windows and doors. New corners go through a hash of
 * unit cells, so points within half a unit merge into one corner. Removing a wall detaches it from
 * both corners and erases any corner left without walls. Openings are found by serial or address
 * across all walls, moved between walls by list splicing, and checked against their wall by
 * validateWall. Most changes are announced to listeners after the data is updated, and restore
 * rebuilds the cell index from the restored corners.
 */
#include "plan2d/PlanModel.h"

#include "plan2d/WallSegment.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// An opening's extent: along the wall (low..high) and in height (bottom..top).
struct OpeningBox
{
    float bottom;
    float low;
    float top;
    float high;
};

// Projects the opening's width onto the axis its direction leans toward: x when |dx| > |dy|, else
// y (ties included), where widthAcross is used instead. Example: centre x 100, direction (1, 0),
// width 40 gives half 20 and low..high 80..120; a zero direction collapses the span to the centre.
OpeningBox boxOf(float x, float y, float dx, float dy, float width, float widthAcross,
                 float bottom, float top)
{
    const float len = std::sqrt(dx * dx + dy * dy);
    float position;
    float half;
    if (std::fabs(dy) < std::fabs(dx)) {
        position = x;
        half = len == 0.f ? 0.f : width * 0.5f * dx / len;
    } else {
        position = y;
        half = len == 0.f ? 0.f : widthAcross * 0.5f * dy / len;
    }
    // half is negative when the direction component is, so min and max put the ends in order.
    return {bottom, std::min(position - half, position + half), top,
            std::max(position - half, position + half)};
}

OpeningBox boxOf(const PlanWindow& w)
{
    // Example: sill 20 and height 50 give bottom 20 and top 70; a door always starts at 0.
    return boxOf(w.x, w.y, w.dx, w.dy, w.width, w.width, w.sill, w.sill + w.height);
}

OpeningBox boxOf(const PlanDoor& d)
{
    return boxOf(d.x, d.y, d.dx, d.dy, d.width, d.width2, 0.f, d.height);
}

// Closed intervals: touching boxes overlap.
bool overlap(const OpeningBox& a, const OpeningBox& b)
{
    return !(a.high < b.low || b.high < a.low || a.top < b.bottom || b.top < a.bottom);
}

// A window reaches as far as its own depth, so the reach passed for windows is ignored; a door
// uses the caller's reach.
float reachOf(const PlanWindow& w, float) { return w.depth; }
float reachOf(const PlanDoor&, float reach) { return reach; }

// Treats each opening as a segment of its width centred at (x, y) along its unit direction, and
// keeps the closest one nearer than half its reach; on a tie the earlier record stays. Example:
// centre (100, 0), direction (1, 0), width 40 spans 80..120, and with depth 12 a window counts for
// points within 6 of that span.
template <class Opening>
Opening* nearest(std::list<Opening>& list, PlanPoint p, float reach)
{
    Opening* best = nullptr;
    float bestDistance = 0.f;
    for (Opening& o : list) {
        if (o.dx == 0.f && o.dy == 0.f)
            continue; // no direction: not on the wall anywhere
        PlanPoint u{o.dx, o.dy};
        normalise2(u);
        const PlanPoint c{o.x, o.y};
        const float d = distanceToSegment(p, c - u * (o.width / 2), c + u * (o.width / 2));
        if (d < reachOf(o, reach) / 2 && (best == nullptr || d < bestDistance)) {
            best = &o;
            bestDistance = d;
        }
    }
    return best;
}

template <class Opening>
bool holds(const std::list<Opening>& list, const Opening* record)
{
    // Matches by address, so only a pointer into this very list counts; a copy with equal fields
    // does not.
    return std::any_of(list.begin(), list.end(), [record](const Opening& o) { return &o == record; });
}

// Cell of a coordinate: unit cells, clamped so that far or broken values
// share an edge cell instead of overflowing.
std::int64_t cellOf(float v)
{
    // Clamping in double before the cast keeps the value inside int64's range, where an
    // out-of-range float-to-integer conversion would be undefined; NaN fails v == v and goes to
    // cell 0.
    constexpr double limit = 1e12;
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::floor(std::clamp(static_cast<double>(v), -limit, limit)));
}

std::uint64_t cellKey(std::int64_t cx, std::int64_t cy)
{
    // Mixes the two cell numbers into one key with wrapping unsigned arithmetic; cells that share
    // a key only put more ids in one bucket, since addCorner still compares coordinates.
    return (static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(cy);
}

} // namespace

void PlanModel::indexCorner(const PlanCorner& corner)
{
    // A corner is filed under the cell of its position at that moment, and eraseCorner finds it
    // again through the same position.
    cornerCells_[cellKey(cellOf(corner.x), cellOf(corner.y))].push_back(corner.id);
}

void PlanModel::reindexCorners()
{
    // Rebuilt from scratch because a snapshot carries no index.
    cornerCells_.clear();
    for (const auto& [id, c] : corners_)
        indexCorner(c);
}

void PlanModel::eraseCorner(std::map<int, PlanCorner>::iterator corner)
{
    // The id leaves its cell and an emptied cell is dropped, so cells never keep ids of erased
    // corners.
    const auto cell = cornerCells_.find(cellKey(cellOf(corner->second.x), cellOf(corner->second.y)));
    if (cell != cornerCells_.end()) {
        auto& ids = cell->second;
        ids.erase(std::remove(ids.begin(), ids.end(), corner->first), ids.end());
        if (ids.empty())
            cornerCells_.erase(cell);
    }
    // The id is read before erase invalidates the iterator; listeners hear of the removal only
    // once the corner is gone.
    const int id = corner->first;
    corners_.erase(corner);
    notify([id](PlanModelListener& l) { l.cornerRemoved(id); });
}

const PlanWall* PlanModel::findWall(int wall) const
{
    const auto it = walls_.find(wall);
    return it == walls_.end() ? nullptr : &it->second;
}

PlanWall* PlanModel::findWall(int wall)
{
    const auto it = walls_.find(wall);
    return it == walls_.end() ? nullptr : &it->second;
}

const PlanCorner* PlanModel::findCorner(int corner) const
{
    const auto it = corners_.find(corner);
    return it == corners_.end() ? nullptr : &it->second;
}

int PlanModel::addCorner(float x, float y)
{
    // Any corner within 0.5 on both axes lies in the 3x3 cells around (x, y).
    int found = -1;
    // Example: x = 10.9 lies in cell 10, and a corner at 11.3, within 0.5, lies in cell 11, one of
    // the nine cells searched.
    const std::int64_t cx = cellOf(x), cy = cellOf(y);
    for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
        for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
            const auto cell = cornerCells_.find(cellKey(i, j));
            if (cell == cornerCells_.end())
                continue;
            for (int id : cell->second) {
                const PlanCorner& c = corners_.at(id);
                // Cell order in the hash map is arbitrary, so the lowest matching id is picked
                // explicitly to keep the result repeatable.
                if (std::fabs(c.x - x) < 0.5f && std::fabs(c.y - y) < 0.5f && (found == -1 || id < found))
                    found = id;
            }
        }
    if (found != -1)
        return found;
    PlanCorner corner;
    corner.id = nextCornerId_++;
    corner.x = x;
    corner.y = y;
    // Indexed from the local copy before it is stored; the counter only grows, so ids of erased
    // corners are not reused until clear.
    indexCorner(corner);
    corners_.emplace(corner.id, corner);
    notify([&corner](PlanModelListener& l) { l.cornerAdded(corner.id); });
    return corner.id;
}

void PlanModel::insertLink(PlanCorner& corner, const CornerLink& link)
{
    // With fewer than two links there is nothing to order against, so the link is appended.
    // Otherwise links stay sorted by turnAngle from the first link's direction toward each link's
    // far point, with the first link staying first; the new one goes before the first link whose
    // angle is at least its own, and nextWallAround and previousWallAround walk this order.
    if (corner.links.size() < 2) {
        corner.links.push_back(link);
        return;
    }
    const PlanPoint at{corner.x, corner.y};
    const PlanPoint first = PlanPoint{corner.links.front().x, corner.links.front().y} - at;
    const float t = turnAngle(first, PlanPoint{link.x, link.y} - at);
    for (auto it = corner.links.begin() + 1; it != corner.links.end(); ++it) {
        if (turnAngle(first, PlanPoint{it->x, it->y} - at) >= t) {
            corner.links.insert(it, link);
            return;
        }
    }
    corner.links.push_back(link);
}

int PlanModel::addWall(int corner1, int corner2, float thickness)
{
    return addWall(corner1, corner2, thickness, 0.f);
}

int PlanModel::addWall(int corner1, int corner2, float thickness, float height)
{
    const auto c1 = corners_.find(corner1);
    const auto c2 = corners_.find(corner2);
    if (c1 == corners_.end() || c2 == corners_.end() || corner1 == corner2)
        return -1;
    // A wall corner1 -> corner2 is linked at corner1: look there, lowest id first.
    int existing = -1;
    // Only the same direction matches, so a wall stored as corner2 -> corner1 is not reused and a
    // new wall is made.
    for (const CornerLink& link : c1->second.links) {
        const auto w = walls_.find(link.wallId);
        if (w != walls_.end() && w->second.corner1 == corner1 && w->second.corner2 == corner2 &&
            (existing == -1 || link.wallId < existing))
            existing = link.wallId;
    }
    if (existing != -1)
        return existing;
    PlanWall wall;
    // Each end's link records the other end's position, which insertLink needs to order that
    // corner's walls.
    wall.id = nextWallId_++;
    wall.corner1 = corner1;
    wall.corner2 = corner2;
    wall.thickness = thickness;
    wall.height = height;
    walls_.emplace(wall.id, wall);
    insertLink(c1->second, {wall.id, c2->second.x, c2->second.y});
    insertLink(c2->second, {wall.id, c1->second.x, c1->second.y});
    // Listeners hear that both corners changed before the wall itself is announced.
    notify([&wall](PlanModelListener& l) {
        l.cornerChanged(wall.corner1);
        l.cornerChanged(wall.corner2);
        l.wallAdded(wall.id);
    });
    return wall.id;
}

int PlanModel::addWallBetween(PlanPoint start, PlanPoint end, float thickness, float height)
{
    const int c1 = addCorner(start.x, start.y);
    const int c2 = addCorner(end.x, end.y);
    // When both ends merge into one corner, it is erased only if it has no walls, that is when
    // addCorner just made it or it was already bare.
    if (c1 == c2) {
        const auto corner = corners_.find(c1);
        if (corner->second.links.empty())
            eraseCorner(corner);
        return -1;
    }
    return addWall(c1, c2, thickness, height);
}

void PlanModel::detach(int wall, int corner)
{
    const auto it = corners_.find(corner);
    if (it == corners_.end())
        return;
    auto& links = it->second.links;
    // A corner with more than one link only loses this wall's entries; one with fewer links is
    // erased whole, so no corner outlives its walls.
    if (links.size() > 1) {
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [wall](const CornerLink& l) { return l.wallId == wall; }),
                    links.end());
        notify([corner](PlanModelListener& l) { l.cornerChanged(corner); });
    } else {
        eraseCorner(it);
    }
}

bool PlanModel::removeWall(int wall)
{
    const auto it = walls_.find(wall);
    if (it == walls_.end())
        return false;
    // Corners are detached before the wall record goes, and the wall's removal is announced after
    // its corners' changes or removals.
    detach(wall, it->second.corner1);
    detach(wall, it->second.corner2);
    walls_.erase(it);
    notify([wall](PlanModelListener& l) { l.wallRemoved(wall); });
    return true;
}

int PlanModel::removeBareCorners()
{
    int removed = 0;
    for (auto it = corners_.begin(); it != corners_.end();) {
        // next is taken first because eraseCorner invalidates it.
        auto next = std::next(it);
        if (it->second.links.empty()) {
            eraseCorner(it);
            ++removed;
        }
        it = next;
    }
    return removed;
}

void PlanModel::clear()
{
    walls_.clear();
    corners_.clear();
    cornerCells_.clear();
    // Id counters restart at 0, but the opening serial counter is kept, so serials from before the
    // clear are never handed out again.
    nextWallId_ = 0;
    nextCornerId_ = 0;
    notify([](PlanModelListener& l) { l.planReplaced(); });
}

PlanWall PlanModel::getWall(int wall) const
{
    const PlanWall* w = findWall(wall);
    return w ? *w : PlanWall{};
}

PlanCorner PlanModel::getCorner(int corner) const
{
    const PlanCorner* c = findCorner(corner);
    return c ? *c : PlanCorner{};
}

PlanCorner PlanModel::firstCorner(int wall) const
{
    const PlanWall* w = findWall(wall);
    return w ? getCorner(w->corner1) : PlanCorner{};
}

PlanCorner PlanModel::secondCorner(int wall) const
{
    const PlanWall* w = findWall(wall);
    return w ? getCorner(w->corner2) : PlanCorner{};
}

int PlanModel::otherCorner(int wall, int corner) const
{
    const PlanWall* w = findWall(wall);
    if (!w)
        return -1;
    // Any corner other than corner2, even one not on this wall, yields corner2.
    return corner == w->corner2 ? w->corner1 : w->corner2;
}

float PlanModel::getWallLength(int wall) const
{
    const PlanWall* w = findWall(wall);
    if (!w)
        return -1.f;
    const PlanCorner* a = findCorner(w->corner1);
    const PlanCorner* b = findCorner(w->corner2);
    if (!a || !b)
        return -1.f;
    return pointDistance({a->x, a->y}, {b->x, b->y});
}

bool PlanModel::setWallHeight(int wall, float height)
{
    PlanWall* w = findWall(wall);
    if (!w)
        return false;
    w->height = height;
    notify([wall](PlanModelListener& l) { l.wallChanged(wall); });
    return true;
}

bool PlanModel::setWallThickness(int wall, float thickness)
{
    PlanWall* w = findWall(wall);
    if (!w)
        return false;
    w->thickness = thickness;
    notify([wall](PlanModelListener& l) { l.wallChanged(wall); });
    return true;
}

bool PlanModel::setWallThicknessMetres(int wall, float metres)
{
    PlanWall* w = findWall(wall);
    if (!w)
        return false;
    // Example: 0.2 m gives 12.5 units; each window's depth follows, and with it the reach
    // windowNear uses for that window.
    w->thickness = metres * kUnitsPerMetre;
    for (PlanWindow& window : w->windows)
        window.depth = w->thickness;
    notify([wall](PlanModelListener& l) { l.wallChanged(wall); });
    return true;
}

int PlanModel::nextWallAround(const PlanCorner& corner, int wall)
{
    const auto& links = corner.links;
    // Example: links [4, 7, 9] give 9 after 7 and 4 after 9, and 9 before 4; a wall listed twice
    // is found at its first entry.
    for (std::size_t i = 0; i < links.size(); ++i)
        if (links[i].wallId == wall)
            return links[(i + 1) % links.size()].wallId;
    return -1;
}

int PlanModel::previousWallAround(const PlanCorner& corner, int wall)
{
    const auto& links = corner.links;
    for (std::size_t i = 0; i < links.size(); ++i)
        if (links[i].wallId == wall)
            return links[(i + links.size() - 1) % links.size()].wallId;
    return -1;
}

bool PlanModel::reattach(int wall, int corner, bool first)
{
    PlanWall* w = findWall(wall);
    if (!w || !findCorner(corner))
        return false;
    // moved and kept are references into the wall record, so assigning them rewrites its corner
    // ids directly.
    int& moved = first ? w->corner1 : w->corner2;
    int& kept = first ? w->corner2 : w->corner1;
    if (corner == moved)
        return true;
    if (corner == kept) // the wall would have no length
        return false;
    const PlanCorner* keptCorner = findCorner(kept);
    if (!keptCorner)
        return false;
    // The kept corner's position is saved because detaching it below erases it when this wall was
    // its only one.
    const PlanPoint keptAt{keptCorner->x, keptCorner->y};

    detach(wall, moved);
    moved = corner;
    // Re-link the kept end too: its far point changed, and so may its order.
    detach(wall, kept);
    // addCorner finds the kept corner again, or makes a new one at the same spot if it was erased,
    // so kept may come back with a new id.
    kept = addCorner(keptAt.x, keptAt.y);

    // Both corners exist at this point, so at() does not throw; each end gets a link carrying the
    // other end's position.
    PlanCorner& newCorner = corners_.at(moved);
    PlanCorner& keptNow = corners_.at(kept);
    insertLink(keptNow, {wall, newCorner.x, newCorner.y});
    insertLink(newCorner, {wall, keptNow.x, keptNow.y});
    notify([wall, &keptNow, &newCorner](PlanModelListener& l) {
        l.cornerChanged(keptNow.id);
        l.cornerChanged(newCorner.id);
        l.wallChanged(wall);
    });
    return true;
}

bool PlanModel::reattachFirstCorner(int wall, int corner)
{
    return reattach(wall, corner, true);
}

bool PlanModel::reattachSecondCorner(int wall, int corner)
{
    return reattach(wall, corner, false);
}

bool PlanModel::moveFirstCornerTo(int wall, float x, float y)
{
    // findWall is checked first so a missing wall does not leave a new bare corner from addCorner;
    // a point within 0.5 of the kept end resolves to that corner, which reattach refuses.
    return findWall(wall) && reattach(wall, addCorner(x, y), true);
}

bool PlanModel::moveSecondCornerTo(int wall, float x, float y)
{
    return findWall(wall) && reattach(wall, addCorner(x, y), false);
}

PlanWindow* PlanModel::addWindowRecord(int wall, float x, float y, float width, float depth,
                                       float dx, float dy)
{
    PlanWall* w = findWall(wall);
    if (!w)
        return nullptr;
    PlanWindow window;
    window.x = x;
    window.y = y;
    window.width = width;
    window.depth = depth;
    window.dx = dx;
    window.dy = dy;
    // Serials start at 1, so 0 never names an opening. Listeners see the local copy, which has the
    // same serial; the returned pointer is into the wall's list and, since list nodes do not move,
    // stays valid while the record stays there.
    window.serial = nextOpeningSerial_++;
    w->windows.push_back(window);
    notify([wall, &window](PlanModelListener& l) { l.openingAdded(wall, window.serial); });
    return &w->windows.back();
}

PlanDoor* PlanModel::addDoorRecord(int wall, float x, float y, float width, float width2, float dx,
                                   float dy)
{
    PlanWall* w = findWall(wall);
    if (!w)
        return nullptr;
    PlanDoor door;
    door.x = x;
    door.y = y;
    door.width = width;
    door.width2 = width2;
    door.dx = dx;
    door.dy = dy;
    door.serial = nextOpeningSerial_++;
    w->doors.push_back(door);
    notify([wall, &door](PlanModelListener& l) { l.openingAdded(wall, door.serial); });
    return &w->doors.back();
}

PlanWindow* PlanModel::windowNear(int wall, float x, float y)
{
    PlanWall* w = findWall(wall);
    // The 0 reach goes unused, since a window reaches as far as its own depth.
    return w ? nearest(w->windows, {x, y}, 0.f) : nullptr;
}

PlanDoor* PlanModel::doorNear(int wall, float x, float y, float reach)
{
    PlanWall* w = findWall(wall);
    return w ? nearest(w->doors, {x, y}, reach) : nullptr;
}

int PlanModel::wallOfWindow(const PlanWindow* window) const
{
    // A linear scan of every wall's list by address; -1 when no list holds the pointer.
    for (const auto& [id, w] : walls_)
        if (holds(w.windows, window))
            return id;
    return -1;
}

int PlanModel::wallOfDoor(const PlanDoor* door) const
{
    for (const auto& [id, w] : walls_)
        if (holds(w.doors, door))
            return id;
    return -1;
}

namespace {

// The record with the serial in any wall's list, and the wall holding it.
template <class Opening>
Opening* findSerial(std::map<int, PlanWall>& walls, std::list<Opening> PlanWall::*member,
                    int serial, int* wall)
{
    // wall is set to -1 first so a failed search reports no wall; serial 0 is never handed out and
    // returns null at once.
    if (wall)
        *wall = -1;
    if (serial == 0)
        return nullptr;
    for (auto& [id, w] : walls)
        for (Opening& o : w.*member)
            if (o.serial == serial) {
                if (wall)
                    *wall = id;
                return &o;
            }
    return nullptr;
}

// Moves the record with the serial to the end of `to`; the list nodes are
// spliced, so the record keeps its address as well as its serial.
template <class Opening>
Opening* spliceSerial(std::map<int, PlanWall>& walls, std::list<Opening> PlanWall::*member,
                      int serial, PlanWall& to)
{
    if (serial == 0)
        return nullptr;
    for (auto& [id, w] : walls) {
        std::list<Opening>& from = w.*member;
        for (auto it = from.begin(); it != from.end(); ++it)
            if (it->serial == serial) {
                std::list<Opening>& target = to.*member;
                // Splicing into the wall that already holds the record moves it to the end of its
                // own list.
                target.splice(target.end(), from, it);
                return &target.back();
            }
    }
    return nullptr;
}

} // namespace

PlanWindow* PlanModel::findWindow(int serial, int* wall)
{
    return findSerial(walls_, &PlanWall::windows, serial, wall);
}

PlanDoor* PlanModel::findDoor(int serial, int* wall)
{
    return findSerial(walls_, &PlanWall::doors, serial, wall);
}

PlanWindow* PlanModel::moveWindowToWall(int serial, int wall)
{
    PlanWall* to = findWall(wall);
    PlanWindow* moved = to ? spliceSerial(walls_, &PlanWall::windows, serial, *to) : nullptr;
    // Listeners get only the destination wall; the wall the record left is not announced.
    if (moved)
        notify([wall, serial](PlanModelListener& l) { l.openingChanged(wall, serial); });
    return moved;
}

PlanDoor* PlanModel::moveDoorToWall(int serial, int wall)
{
    PlanWall* to = findWall(wall);
    PlanDoor* moved = to ? spliceSerial(walls_, &PlanWall::doors, serial, *to) : nullptr;
    if (moved)
        notify([wall, serial](PlanModelListener& l) { l.openingChanged(wall, serial); });
    return moved;
}

bool PlanModel::removeWindowRecord(const PlanWindow* window)
{
    for (auto& [id, w] : walls_)
        for (auto it = w.windows.begin(); it != w.windows.end(); ++it)
            if (&*it == window) {
                // wall and serial are copied before erase destroys the record.
                const int wall = id, serial = it->serial;
                w.windows.erase(it);
                notify([wall, serial](PlanModelListener& l) { l.openingRemoved(wall, serial); });
                return true;
            }
    return false;
}

bool PlanModel::removeDoorRecord(const PlanDoor* door)
{
    for (auto& [id, w] : walls_)
        for (auto it = w.doors.begin(); it != w.doors.end(); ++it)
            if (&*it == door) {
                const int wall = id, serial = it->serial;
                w.doors.erase(it);
                notify([wall, serial](PlanModelListener& l) { l.openingRemoved(wall, serial); });
                return true;
            }
    return false;
}

bool PlanModel::validateWall(int wall)
{
    PlanWall* w = findWall(wall);
    const PlanCorner* c1 = w ? findCorner(w->corner1) : nullptr;
    const PlanCorner* c2 = w ? findCorner(w->corner2) : nullptr;
    if (!c1 || !c2)
        return false;
    // The length is stored before any check, so it is updated even when validation fails.
    w->length = getWallLength(wall);

    for (const PlanWindow& o : w->windows)
        if (openingTooTall(w->height, o.sill + o.height))
            return false;
    for (const PlanDoor& o : w->doors)
        if (openingTooTall(w->height, o.height))
            return false;

    // Windows and doors share one list of boxes, so a window touching a door fails just as two
    // touching windows do.
    std::vector<OpeningBox> boxes;
    for (const PlanWindow& o : w->windows)
        boxes.push_back(boxOf(o));
    for (const PlanDoor& o : w->doors)
        boxes.push_back(boxOf(o));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (overlap(boxes[i], boxes[j]))
                return false;

    // Each width is compared with the whole wall length, not with the room other openings leave.
    for (const PlanWindow& o : w->windows)
        if (o.width > w->length)
            return false;
    for (const PlanDoor& o : w->doors)
        if (o.width > w->length)
            return false;

    // The wall line must take every opening, or the next merge would drop one
    // (windows stacked at different sills, for one).
    const PlanPoint start{c1->x, c1->y};
    const PlanPoint end{c2->x, c2->y};
    WallSegment line(w->thickness, w->height, start.x, start.y, end.x, end.y);
    for (const PlanWindow& o : w->windows)
        if (!line.addWindow(wallWindowOf(o, start, end)))
            return false;
    for (const PlanDoor& o : w->doors)
        if (!line.addDoor(wallDoorOf(o, start, end)))
            return false;
    return true;
}

bool PlanModel::breakWall(int wall, float x, float y)
{
    const PlanWall* w = findWall(wall);
    const PlanCorner* k1 = w ? findCorner(w->corner1) : nullptr;
    const PlanCorner* k2 = w ? findCorner(w->corner2) : nullptr;
    if (!k1 || !k2)
        return false;
    const PlanPoint c1{k1->x, k1->y};
    const PlanPoint c2{k2->x, k2->y};
    const float length = pointDistance(c1, c2);
    PlanPoint foot;
    if (footOnSegment({x, y}, c1, c2, foot) == -1)
        return false;
    // Example: a wall 100 long gets gap 3, one 8 long gets gap 2; a and b become the inner ends of
    // the pieces from c1 and from c2.
    const float gap = std::min(length * 0.25f, 3.f);
    // Too near an end, a piece would vanish or run back past its corner.
    if (pointDistance(foot, c1) <= gap || pointDistance(foot, c2) <= gap)
        return false;
    const PlanPoint a = pointAlongSegment(gap, foot, c1);
    const PlanPoint b = pointAlongSegment(gap, foot, c2);
    auto sameCorner = [](PlanPoint p, PlanPoint q) {
        return std::fabs(p.x - q.x) < 0.5f && std::fabs(p.y - q.y) < 0.5f;
    };
    // Ends within 0.5 of the corners would merge into them in addCorner and give no wall.
    if (sameCorner(a, c1) || sameCorner(b, c2))
        return false;

    // Thickness, height and openings are copied first because removeWall erases the record w
    // points to and may erase the corners k1 and k2 point to; c1 and c2 are plain points.
    const float thickness = w->thickness;
    const float height = w->height;
    std::list<PlanWindow> windows = w->windows;
    std::list<PlanDoor> doors = w->doors;
    removeWall(wall);
    const int wall1 = addWallBetween(c1, a, thickness, height);
    // wall2 runs from c2 toward b, so its corner order is reversed from that of the broken wall.
    const int wall2 = addWallBetween(c2, b, thickness, height);

    // Each opening goes by its coordinate on the wall's dominant axis against the foot's. Example:
    // c1 (0, 0), c2 (100, 0), foot x 40: a window at x 70 is at or above and rising, so it goes to
    // wall2, the piece from c2; one at x 10 goes to wall1.
    const bool alongX = std::fabs(c1.y - c2.y) < std::fabs(c1.x - c2.x);
    const float f = alongX ? foot.x : foot.y;
    const bool rising = (alongX ? c2.x > c1.x : c2.y > c1.y);
    auto target = [&](float x0, float y0) {
        const float v = alongX ? x0 : y0;
        const bool atOrAbove = v >= f;
        // A piece that addWallBetween did not make has no wall, and its openings are not placed.
        return findWall(rising == atOrAbove ? wall2 : wall1);
    };
    for (const PlanWindow& o : windows)
        if (PlanWall* to = target(o.x, o.y)) {
            to->windows.push_back(o);
            // Copies keep their serials, so findWindow finds them on the new walls, while pointers
            // to the old records no longer match.
            notify([to, &o](PlanModelListener& l) { l.openingAdded(to->id, o.serial); });
        }
    for (const PlanDoor& o : doors)
        if (PlanWall* to = target(o.x, o.y)) {
            to->doors.push_back(o);
            notify([to, &o](PlanModelListener& l) { l.openingAdded(to->id, o.serial); });
        }
    return true;
}

PlanSnapshot PlanModel::snapshot() const
{
    // Outlines, listeners, the cell index and the opening serial counter are left out, so serials
    // handed out after a snapshot are not reused after restore.
    return {nextWallId_, nextCornerId_, walls_, corners_};
}

void PlanModel::restore(const PlanSnapshot& snapshot)
{
    nextWallId_ = snapshot.nextWallId;
    nextCornerId_ = snapshot.nextCornerId;
    walls_ = snapshot.walls;
    corners_ = snapshot.corners;
    // Listeners stay registered and hear planReplaced only after the index is rebuilt.
    reindexCorners();
    notify([](PlanModelListener& l) { l.planReplaced(); });
}

void PlanModel::addListener(PlanModelListener* listener)
{
    // Null and already-present listeners are ignored, so each is called once per change.
    if (listener && std::find(listeners_.list.begin(), listeners_.list.end(), listener) == listeners_.list.end())
        listeners_.list.push_back(listener);
}

void PlanModel::removeListener(PlanModelListener* listener)
{
    // notify iterates a copy of the list, so a listener may add or remove listeners while it is
    // being called; a removed listener still gets the call in progress.
    listeners_.list.erase(std::remove(listeners_.list.begin(), listeners_.list.end(), listener),
                          listeners_.list.end());
}
