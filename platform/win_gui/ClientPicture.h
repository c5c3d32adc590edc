#pragma once

#include <functional>
#include <memory>

class QImage;

// The persistent picture of a view's client area. Drawing code paints into it
// at any time, not only while the view paints; after each drawing it calls
// changed(), and the view shows the picture.
class ClientPicture
{
public:
    // A black picture of the size (sizes below 1 become 1).
    ClientPicture(int width, int height);
    ~ClientPicture();
    ClientPicture(const ClientPicture&) = delete;
    ClientPicture& operator=(const ClientPicture&) = delete;

    // A new black picture of the size.
    void resize(int width, int height);
    int width() const;
    int height() const;
    QImage& image();
    const QImage& image() const;

    // Called by changed(); the view installs its repaint here.
    void setChangedHook(std::function<void()> hook);
    void changed();

private:
    std::unique_ptr<QImage> image_;
    std::function<void()> hook_;
};
