/*
 * Passes the cursor port's calls to the Qt view widget and to the global cursor. Positions are in
 * screen coordinates, and a release only affects a grab that this view holds.
 */
#include "app/ui/ViewCursorPort.h"

#include <QCursor>
#include <QWidget>

void ViewCursorPort::captureMouse()
{
    if (view_.isVisible())
        view_.grabMouse();
}

void ViewCursorPort::releaseMouse()
{
    if (QWidget::mouseGrabber() == &view_)
        view_.releaseMouse();
}

ICursorPort::Point ViewCursorPort::cursorPos() const
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void ViewCursorPort::setCursorPos(const Point& screen)
{
    QCursor::setPos(screen.x, screen.y);
}

void ViewCursorPort::showCursor(bool show)
{
    if (show)
        view_.unsetCursor();
    else
        view_.setCursor(Qt::BlankCursor);
}
