/*
 * tick() compares the panel rectangle with the cursor on each timer tick. It hides a panel that
 * touches a screen edge once the cursor leaves it, and asks for a slide-out when the cursor enters
 * a hidden panel. slideStep() then interpolates from the hidden position to the shown one.
 */
#include "resource_library/ui/AutoHide.h"

AutoHide::Action AutoHide::tick(int W, int H, const QRect& panel, const QPoint& cursor)
{
    const int left = panel.x(), top = panel.y(), w = panel.width(), h = panel.height();
    const int right = left + w, bottom = top + h;
    // Half-open: a cursor at x == right is outside.
    const bool inside = cursor.x() >= left && cursor.x() < right && cursor.y() >= top && cursor.y() < bottom;
    // The state turns to shown before the slide starts.
    if (inside && hidden_) {
        hidden_ = false;
        return Action::SlideOut;
    }
    // A cursor inside a shown panel, or a panel already hidden, needs nothing.
    if (inside || hidden_)
        return Action::None;
    // Edges are tried as left, right, top, bottom, each within 3 pixels. Example: at the left edge
    // with w = 300, shown x = -2 and hidden x = -298, leaving 2 pixels on screen.
    if (left <= 3) {
        shown_ = {-2, top};
        hiddenAt_ = {2 - w, top};
    } else if (right >= W - 3) {
        shown_ = {W - w + 3, top};
        // At the right or bottom edge, 4 pixels stay on screen.
        hiddenAt_ = {W - 4, top};
    } else if (top <= 3) {
        shown_ = {left, -2};
        hiddenAt_ = {left, 4 - h};
    } else if (bottom >= H - 3) {
        shown_ = {left, H - h + 3};
        hiddenAt_ = {left, H - 4};
    } else {
        // A panel away from every edge never hides.
        return Action::None;
    }
    hidden_ = true;
    return Action::Hide;
}

QPoint AutoHide::slideStep(int i) const
{
    if (i >= kSlideSteps)
        return shown_;
    // Integer interpolation: from hidden x -298 to shown x -2, step 5 gives -298 + 296*5/10 =
    // -150. Step 0 is the hidden position.
    return {hiddenAt_.x() + (shown_.x() - hiddenAt_.x()) * i / kSlideSteps,
            hiddenAt_.y() + (shown_.y() - hiddenAt_.y()) * i / kSlideSteps};
}
