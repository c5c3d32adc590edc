#pragma once

#include "scene3d/interaction/ICursorPort.h"

class QWidget;

// The 3D view's mouse capture and the screen cursor over Qt: the capture is
// the widget's mouse grab, a hidden cursor is the blank cursor on the view.
class ViewCursorPort : public ICursorPort
{
public:
    explicit ViewCursorPort(QWidget& view) : view_(view) {}

    void captureMouse() override;
    void releaseMouse() override;
    Point cursorPos() const override;
    void setCursorPos(const Point& screen) override;
    void showCursor(bool show) override;

private:
    QWidget& view_;
};
