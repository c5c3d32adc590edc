/*
 * A picture button that shows one of three pixmaps, chosen by its pressed and hover state, and an
 * HTML tooltip. Pictures are loaded only when loadBitmaps is called. Until then nothing is painted
 * and the size hint is a fixed default.
 */
#include "app/ui/TootipButton.h"

#include <QPainter>

TootipButton::TootipButton(QWidget* parent) : QAbstractButton(parent)
{
    // The button never takes keyboard focus, so clicking it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTipDuration(kTipDurationMs);
}

QPixmap TootipButton::load(const std::string& file)
{
    QPixmap p;
    // An empty name gives a null pixmap without touching the disk.
    if (!file.empty())
        p.load(QString::fromStdString(file));
    return p;
}

void TootipButton::loadBitmaps(const std::string& normal, const std::string& pressed, const std::string& focus)
{
    normalFile_ = normal;
    normal_ = load(normal);
    // A pressed name equal to the normal one reuses the normal pixmap. The focus name is compared
    // only with the pressed name.
    pressed_ = pressed == normal ? normal_ : load(pressed);
    focus_ = focus == pressed ? pressed_ : load(focus);
    update();
}

void TootipButton::setTipText(const std::string& tip)
{
    tip_ = tip;
    if (tip.empty()) {
        setToolTip(QString());
        return;
    }
    // The tip is escaped before newlines become <br>, so the tags added here survive and the
    // user's text shows as typed. For example, "a<b\nc" becomes "a&lt;b<br>c".
    setToolTip("<b>注意:</b><br>" + QString::fromStdString(tip).toHtmlEscaped().replace("\n", "<br>"));
}

QSize TootipButton::sizeHint() const
{
    return normal_.isNull() ? QSize(63, 64) : normal_.size();
}

void TootipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed beats hover. The focus picture is used only when hovered and loaded, and the normal
    // picture is the fallback. A null pressed picture draws nothing while the button is held.
    const QPixmap& p = isDown() ? pressed_ : (underMouse() && !focus_.isNull() ? focus_ : normal_);
    if (!p.isNull())
        painter.drawPixmap(rect(), p);
}
