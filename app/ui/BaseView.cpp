/*
 * Writes an image as PNG, JPEG or BMP, as chooseImageEncoder picks from the path, and returns
 * false for a null image.
 */
#include "app/ui/BaseView.h"

#include "app/ImageFileName.h"

#include <QImage>
#include <QImageWriter>

bool BaseView::saveImage(const QImage& image, std::string& path)
{
    if (image.isNull())
        return false;
    const ImageFormat format = chooseImageEncoder(path);
    const char* type = format == ImageFormat::Png ? "png" : format == ImageFormat::Jpeg ? "jpeg" : "bmp";
    QImageWriter writer(QString::fromStdString(path), type);
    return writer.write(image);
}
