/*
 * A picture button that paints one of four pixmaps loaded from files, chosen by its enabled,
 * pressed and focus state. It takes the focus whenever the pointer moves over it.
 */
#include "platform/win_gui/CMyBitmapButtonT.h"

#include <QPainter>

CMyBitmapButtonT::CMyBitmapButtonT(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CMyBitmapButtonT::loadBitmaps(const std::string& normal, const std::string& selected,
                                   const std::string& focused, const std::string& disabled)
{
    normal_.load(QString::fromStdString(normal));
    selected_.load(QString::fromStdString(selected));
    focused_.load(QString::fromStdString(focused));
    disabled_.load(QString::fromStdString(disabled));
    update();
}

void CMyBitmapButtonT::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, this runs on any pointer move, not only during drags.
    setFocus(Qt::MouseFocusReason);
    QAbstractButton::mouseMoveEvent(event);
}

void CMyBitmapButtonT::paintEvent(QPaintEvent*)
{
    // Disabled wins over pressed, and pressed over focused; the pixmap is drawn unscaled at the
    // top-left.
    const QPixmap& p = !isEnabled() ? disabled_ : isDown() ? selected_ : hasFocus() ? focused_ : normal_;
    QPainter painter(this);
    if (!p.isNull())
        painter.drawPixmap(0, 0, p);
}
