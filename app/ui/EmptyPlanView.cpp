/*
 * Fills itself white on each paint and saves its picture by grabbing the widget into an image for
 * BaseView's saveImage.
 */
#include "app/ui/EmptyPlanView.h"

#include <QPainter>

EmptyPlanView::EmptyPlanView(QWidget* parent) : BaseView(1, parent)
{
    setObjectName("planView");
}

bool EmptyPlanView::saveViewImage(std::string& path)
{
    return saveImage(grab().toImage(), path);
}

void EmptyPlanView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
