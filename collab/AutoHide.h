#pragma once

#include <vector>

namespace collab {

/// Where a talk window slides when the cursor leaves it at a screen edge and
/// comes back: screen coordinates, the window's own hidden flag and its shown
/// and hidden positions. Widget-free: the panel moves the window to what
/// step() returns, pausing 10 ms between the moves of a slide.
class AutoHide {
public:
    struct Point {
        int x = 0;
        int y = 0;
        bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    };
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    /// The moves for one timer tick; empty when nothing happens. `screenW` and
    /// `screenH` are the virtual screen's size.
    std::vector<Point> step(const Rect& window, const Point& cursor, int screenW, int screenH);
    bool hidden() const { return hidden_; }

private:
    bool hidden_ = false;
    Point shown_;
    Point hiddenAt_;
};

} // namespace collab
