#pragma once

class QObject;

// The 3D view's window as the scene sees it: its native window (the parent of
// the render window), its size and the object a wake of the bus repaints.
class IViewWindow
{
public:
    virtual ~IViewWindow() = default;
    virtual unsigned long nativeHandle() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual QObject* wakeObject() = 0;
    // Takes the mouse capture (drags that leave the window).
    virtual void captureMouse() {}
};
