#pragma once

#include <QWidget>

#include <string>

class QImage;

// Base of the plan and 3D views: a view kind (1 plan, 2 3D) and the saving
// of the view's picture for print and capture.
class BaseView : public QWidget
{
public:
    BaseView(int kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

    int viewKind() const { return kind_; }

    // Writes the view's client area as a picture file. The path may be
    // amended by the encoder choice (chooseImageEncoder). False when the
    // picture could not be taken or written.
    virtual bool saveViewImage(std::string& path) = 0;

    // Saves a picture in the format the path's extension picks (amending the
    // path); false when it cannot be written.
    static bool saveImage(const QImage& image, std::string& path);

private:
    int kind_;
};
