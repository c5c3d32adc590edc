/*
 * Shows a picture file in the print dialog. The picture is scaled once, when it is loaded, and
 * each paint centres it in the widget.
 */
#include "app/ui/PrintPreview.h"

#include "platform/win_gui/PrintImage.h"

#include <QImage>
#include <QPainter>

PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("printPreview");
}

void PrintPreview::loadPicture(const std::string& path)
{
    // Cleared first, so a failed load never leaves the previous picture on show.
    picture_ = QPixmap();
    if (path.empty())
        return;
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return;
    // The picture keeps its proportions, as it will on paper.
    picture_ = QPixmap::fromImage(image.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PrintPreview::paintEvent(QPaintEvent*)
{
    // With no picture, nothing is painted.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(win::fitKeepingProportions(picture_.size(), rect()), picture_);
}
