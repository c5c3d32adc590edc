#include "app/ui/NativeView3D.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

NativeView3D::NativeView3D(QWidget* parent) : BaseView(2, parent)
{
    setObjectName("view3D");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void NativeView3D::attachEngine(std::function<void()> onPaint, std::function<void(int, int)> onResize)
{
    onPaint_ = std::move(onPaint);
    onResize_ = std::move(onResize);
    // The native window is made only now: until the engine paints, the view
    // is painted by Qt like any widget (a native child of a window that
    // composes a browser view is not), and a native window made while the
    // web view's page is being set up brings the browser view down.
    // Only this view is native: the frames around it stay drawn by Qt. A
    // native ancestor would get a plain window of its own, which the main
    // window (composed through GL once the web view is in it) then fails to
    // draw into.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPaintEngine* NativeView3D::paintEngine() const
{
    return onPaint_ ? nullptr : BaseView::paintEngine();
}

void NativeView3D::paintEvent(QPaintEvent*)
{
    if (onPaint_) {
        onPaint_();
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 44, 52));
}

void NativeView3D::resizeEvent(QResizeEvent* event)
{
    BaseView::resizeEvent(event);
    if (onResize_)
        onResize_(event->size().width(), event->size().height());
}

bool NativeView3D::saveViewImage(std::string& path)
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPoint origin = mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    QPixmap picture = screen->grabWindow(0, origin.x(), origin.y(), width(), height());
    if (picture.isNull())
        picture = grab(); // no window system picture (offscreen): the widget's own
    return saveImage(picture.toImage(), path);
}
