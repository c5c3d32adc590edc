#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <string>

// A picture button whose four pictures (normal, selected, focused, disabled)
// come from files; the pointer moving over it gives it the focus, so it shows
// its focused picture.
class CMyBitmapButtonT : public QAbstractButton
{
public:
    explicit CMyBitmapButtonT(QWidget* parent);

    // A file that cannot be read leaves that picture empty.
    void loadBitmaps(const std::string& normal, const std::string& selected, const std::string& focused,
                     const std::string& disabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap normal_, selected_, focused_, disabled_;
};
