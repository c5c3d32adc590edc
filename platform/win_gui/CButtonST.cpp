/*
 * A picture button that keeps a first image and an optional second one and paints one of them
 * according to hover, press and its own toggle state. setBitmaps makes pure red transparent, or
 * derives the second picture from the first as a darker or grey copy. Enter, leave, focus and
 * activation events all go through setHovered, which repaints only on change. A click takes the
 * focus and then either toggles the checkbox state or opens the link.
 */
#include "platform/win_gui/CButtonST.h"


#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QUrl>
#include <QDesktopServices>

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Clicks reach onClicked through this connection, after QAbstractButton has decided that a
    // click happened.
    connect(this, &QAbstractButton::clicked, this, [this] { onClicked(); });
}

QImage CButtonST::withTransparentRed(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xffffff) == 0xff0000)
                line[x] = 0;
    }
    return out;
}

QImage CButtonST::madeCopy(const QImage& first, int code)
{
    QImage out = first.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // Pure red is skipped so that it stays the transparency key when the copy later passes
            // through withTransparentRed.
            if (r == 255 && g == 0 && b == 0)
                continue;
            if (code == kDarker) {
                // Integer division takes off a quarter: 200 becomes 150, while 3 stays 3.
                line[x] = qRgb(r - r / 4, g - g / 4, b - b / 4);
            } else {
                // The fraction is dropped: (100, 200, 50) gives 29.9 + 117.4 + 5.7 = 153.
                const int grey = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
                line[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return out;
}

int CButtonST::setBitmaps(const QImage& first, const QImage& second)
{
    // The old pictures are dropped first, so the failure return below leaves none.
    first_ = QImage();
    second_ = QImage();
    hasSecond_ = false;
    if (first.isNull()) {
        update();
        return 0;
    }
    if (first.width() <= 0 || first.height() <= 0)
        return 1;
    first_ = withTransparentRed(first);
    if (!second.isNull()) {
        second_ = withTransparentRed(second);
        hasSecond_ = true;
    }
    update();
    return 0;
}

int CButtonST::setBitmaps(const QImage& first, int secondCode)
{
    if (secondCode == kDarker || secondCode == kGrey)
        return setBitmaps(first, first.isNull() ? QImage() : madeCopy(first, secondCode));
    return setBitmaps(first, QImage());
}

const QImage& CButtonST::shownPicture() const
{
    const bool firstLook = hovered_ || isDown() || (checkBox_ && checkState_);
    // Without a second picture, the first is shown in every state.
    return firstLook || !hasSecond_ ? first_ : second_;
}

QSize CButtonST::sizeHint() const
{
    if (first_.isNull())
        return QSize(75, 23);
    // A 32x32 picture with the 3-pixel margins gives 38x38.
    return first_.size() + QSize(2 * marginX_, 2 * marginY_);
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& picture = shownPicture();
    const bool pressed = isDown() || (checkBox_ && checkState_);
    // A flat button gets its bevel only while hovered or pressed.
    if (drawBorder_ && (!flat_ || hovered_ || pressed)) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    }
    if (picture.isNull())
        return;
    QPoint at((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    // A pressed picture shifts by pressedOffset_, one pixel right and down by default.
    if (pressed)
        at += pressedOffset_;
    if (!isEnabled()) {
        // Embossed: a light copy one pixel down-right under a dark copy.
        QImage grey = madeCopy(picture, kGrey);
        painter.setOpacity(0.5);
        painter.drawImage(at + QPoint(1, 1), grey);
        painter.drawImage(at, grey);
        return;
    }
    painter.drawImage(at, picture);
}

void CButtonST::setHovered(bool on)
{
    // Skipping an unchanged state avoids a repaint on every event.
    if (hovered_ == on)
        return;
    hovered_ = on;
    update();
}

void CButtonST::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void CButtonST::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void CButtonST::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    setHovered(false);
}

void CButtonST::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Disabling drops the hover look and moves the focus to the next widget; a window losing
    // activation also clears hover.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setHovered(false);
        if (hasFocus())
            focusNextChild();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        setHovered(false);
    }
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press.
    mousePressEvent(event);
}

void CButtonST::nextCheckState()
{
    // Toggles the class's own checkState_, which is what checked() reports, and only in checkbox
    // mode.
    if (checkBox_)
        checkState_ = !checkState_;
}

void CButtonST::onClicked()
{
    // Focus is taken on every click, link clicks included.
    setFocus(Qt::MouseFocusReason);
    if (checkBox_) {
        nextCheckState();
        update();
    } else if (!link_.isEmpty()) {
        QDesktopServices::openUrl(QUrl(link_));
    }
}
