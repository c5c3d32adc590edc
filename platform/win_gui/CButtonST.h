#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

// A flat picture push button with hover tracking: the first picture is shown
// hovered or pressed, the second otherwise; pure red (255, 0, 0) is
// transparent in both.
class CButtonST : public QAbstractButton
{
public:
    // Second-picture codes of setBitmaps.
    static constexpr int kDarker = -3;
    static constexpr int kGrey = -2;

    explicit CButtonST(QWidget* parent);

    // Results: 0 done (also without a first picture: no pictures then),
    // 1 a picture has no size; all pictures are released on failure.
    int setBitmaps(const QImage& first, const QImage& second);
    int setBitmaps(const QImage& first, int secondCode);

    // The made copies: darker (each channel less a quarter, truncated) or
    // grey (0.299 r + 0.587 g + 0.114 b, fraction dropped); red stays red.
    static QImage madeCopy(const QImage& first, int code);

    void setCheckBox(bool on) { checkBox_ = on; }
    bool checked() const { return checkState_; }
    void setLink(const QString& link) { link_ = link; }
    void setFlat(bool flat) { flat_ = flat; }
    bool hovered() const { return hovered_; }

    // The picture the button shows now (transparent where red).
    const QImage& shownPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void nextCheckState() override;

private:
    static QImage withTransparentRed(const QImage& image);
    void setHovered(bool on);
    void onClicked();

    QImage first_, second_;
    bool hasSecond_ = false;
    bool flat_ = true;
    bool drawBorder_ = true;
    bool hovered_ = false;
    bool checkBox_ = false;
    bool checkState_ = false;
    QPoint pressedOffset_{1, 1};
    int marginX_ = 3, marginY_ = 3;
    QString link_;
};
