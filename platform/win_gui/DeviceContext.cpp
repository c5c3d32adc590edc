#include "platform/win_gui/DeviceContext.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>

struct DeviceContext::State
{
    explicit State(QImage& picture) : image(picture), painter(&picture) {}
    QImage& image;
    QPainter painter;
    QFont font;
    int escapement = 0;
};

DeviceContext::DeviceContext(QImage& picture) : state_(std::make_unique<State>(picture))
{
    QPainter& p = state_->painter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    selectPen({0, 0, 0});
    p.setBrush(QBrush(Qt::white));
    state_->font = p.font();
}

DeviceContext::~DeviceContext() = default;

int DeviceContext::width() const { return state_->painter.device()->width(); }

int DeviceContext::height() const { return state_->painter.device()->height(); }

void DeviceContext::fill(DcColour c)
{
    state_->painter.fillRect(0, 0, width(), height(), QColor(c.r, c.g, c.b));
}

void DeviceContext::selectPen(DcColour c, DcPenStyle style)
{
    QPen pen(QColor(c.r, c.g, c.b));
    pen.setWidth(1);
    pen.setCosmetic(true);
    if (style == DcPenStyle::Dash)
        pen.setDashPattern({18.0, 6.0}); // long dashes with short gaps
    state_->painter.setPen(pen);
}

void DeviceContext::drawLine(int x1, int y1, int x2, int y2)
{
    state_->painter.drawLine(x1, y1, x2, y2);
}

void DeviceContext::ellipse(int left, int top, int right, int bottom)
{
    state_->painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void DeviceContext::selectFont(int height, int width, int weight, int escapement)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight / 10 * 10, 100, 900)));
    if (width > 0) {
        // Stretch the face until its average character has the asked width.
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(width * 100 / average, 1, 4000));
    }
    state_->font = font;
    state_->escapement = escapement;
}

void DeviceContext::textOut(int x, int y, const std::string& text)
{
    QPainter& p = state_->painter;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    p.save();
    p.setFont(state_->font);
    p.translate(x, y);
    if (state_->escapement != 0)
        p.rotate(-state_->escapement / 10.0);
    const QFontMetrics metrics(state_->font);
    const QRect box(0, 0, metrics.horizontalAdvance(s), metrics.height());
    p.fillRect(box, Qt::white);
    p.setPen(QPen(Qt::black));
    p.drawText(0, metrics.ascent(), s);
    p.restore();
}

QPainter& DeviceContext::painter() { return state_->painter; }

const QImage& DeviceContext::picture() const { return state_->image; }
