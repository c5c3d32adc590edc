/*
 * Works out, on each timer tick, how a window at a screen edge slides out of view when the cursor
 * leaves and back when it returns. step() keeps hidden_, shown_ and hiddenAt_ across calls: hiding
 * records both positions, and showing replays the path in ten steps.
 */
#include "collab/AutoHide.h"

namespace collab {

std::vector<AutoHide::Point> AutoHide::step(const Rect& r, const Point& cursor, int screenW, int screenH)
{
    const bool inside = cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
    std::vector<Point> moves;
    if (inside && hidden_) {
        // With w=200 at the left edge, hiddenAt_.x is -196 and shown_.x is -2, so the first step
        // is -196+194*1/10 = -177 under integer division.
        for (int i = 1; i <= 9; ++i)
            moves.push_back({hiddenAt_.x + (shown_.x - hiddenAt_.x) * i / 10,
                             hiddenAt_.y + (shown_.y - hiddenAt_.y) * i / 10});
        moves.push_back(shown_);
        hidden_ = false;
        return moves;
    }
    if (inside || hidden_)
        return moves;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Edges are tried left, right, top, bottom, and the first one within 3 pixels wins.
    if (r.left <= 3) {
        shown_ = {-2, r.top};
        hiddenAt_ = {4 - w, r.top};
    } else if (r.right >= screenW - 3) {
        shown_ = {screenW - w + 3, r.top};
        hiddenAt_ = {screenW - 2, r.top};
    } else if (r.top <= 3) {
        shown_ = {r.left, -2};
        hiddenAt_ = {r.left, 4 - h};
    } else if (r.bottom >= screenH - 3) {
        shown_ = {r.left, screenH - h + 3};
        hiddenAt_ = {r.left, screenH - 4};
    } else {
        return moves;
    }
    hidden_ = true;
    moves.push_back(hiddenAt_);
    return moves;
}

} // namespace collab
