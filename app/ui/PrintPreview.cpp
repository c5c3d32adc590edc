#include "app/ui/PrintPreview.h"

#include <QImage>
#include <QPainter>

PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("printPreview");
}

void PrintPreview::loadPicture(const std::string& path)
{
    picture_ = QPixmap();
    if (path.empty())
        return;
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return;
    picture_ = QPixmap::fromImage(
        image.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PrintPreview::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}
