#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

// The print dialog's preview: the picture scaled to fit the window with its
// proportions kept, centred, as it prints.
class PrintPreview : public QWidget
{
public:
    explicit PrintPreview(QWidget* parent);

    // Loads the picture scaled to the current size; an empty path or an
    // unreadable file leaves the preview empty.
    void loadPicture(const std::string& path);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
