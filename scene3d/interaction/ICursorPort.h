#pragma once

// The mouse capture and the screen cursor of the 3D view, as the
// interaction handlers use them. The view supplies one over its widget;
// tests supply their own. UI thread only.
class ICursorPort
{
public:
    struct Point
    {
        int x = 0;
        int y = 0;
        bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    };

    virtual ~ICursorPort() = default;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual Point cursorPos() const = 0;
    virtual void setCursorPos(const Point& screen) = 0;
    virtual void showCursor(bool show) = 0;
};
