#pragma once

#include <QPoint>
#include <QRect>

// The library panel's edge auto-hide, without widgets. All in screen
// coordinates; a rectangle's right and bottom are left + width and
// top + height (one past the last pixel).
class AutoHide
{
public:
    enum class Action { None, Hide, SlideOut };

    static constexpr int kSlideSteps = 10;

    bool hidden() const { return hidden_; }
    QPoint shownPosition() const { return shown_; }
    QPoint hiddenPosition() const { return hiddenAt_; }

    // One tick of the 100 ms timer. Hide: the panel moves to hiddenPosition()
    // at once. SlideOut: the panel slides back to shownPosition() through
    // slideStep(1..10); the state is already "shown".
    Action tick(int screenWidth, int screenHeight, const QRect& panel, const QPoint& cursor);

    // Where the panel stands at step i (1 … 10) of sliding out; step 10 is the shown position.
    QPoint slideStep(int i) const;

private:
    bool hidden_ = false;
    QPoint shown_, hiddenAt_;
};
