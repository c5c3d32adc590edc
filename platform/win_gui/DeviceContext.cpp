#include "platform/win_gui/DeviceContext.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>

struct DeviceContext::State
{
    explicit State(QImage& picture) : image(picture), painter(&picture) {}
    QImage& image;
    QPainter painter;
    QFont font;
    int escapement = 0;
    // Lines of a solid pen gathered for one painter call: a plan redraw
    // draws thousands with one pen. Each line is drawn on its own either
    // way, in one opaque colour, so the picture is the same.
    bool solid = true;
    QVector<QLine> lines;
    DcLineWriter writer = nullptr;

    void flush()
    {
        if (lines.isEmpty())
            return;
        if (writer)
            writer(painter, lines.constData(), static_cast<int>(lines.size()));
        else
            painter.drawLines(lines);
        lines.clear();
    }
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

DeviceContext::~DeviceContext()
{
    state_->flush();
}

int DeviceContext::width() const { return state_->painter.device()->width(); }

int DeviceContext::height() const { return state_->painter.device()->height(); }

void DeviceContext::fill(DcColour c)
{
    state_->flush();
    state_->painter.fillRect(0, 0, width(), height(), QColor(c.r, c.g, c.b));
}

void DeviceContext::selectPen(DcColour c, DcPenStyle style)
{
    state_->flush();
    state_->solid = style == DcPenStyle::Solid;
    QPen pen(QColor(c.r, c.g, c.b));
    pen.setWidth(1);
    pen.setCosmetic(true);
    if (style == DcPenStyle::Dash)
        pen.setDashPattern({18.0, 6.0}); // long dashes with short gaps
    state_->painter.setPen(pen);
}

void DeviceContext::setLineWriter(DcLineWriter writer)
{
    state_->flush();
    state_->writer = writer;
}

void DeviceContext::drawLine(int x1, int y1, int x2, int y2)
{
    // A dashed pen's pattern starts afresh on each line drawn alone.
    if (state_->solid)
        state_->lines.append(QLine(x1, y1, x2, y2));
    else
        state_->painter.drawLine(x1, y1, x2, y2);
}

void DeviceContext::ellipse(int left, int top, int right, int bottom)
{
    state_->flush();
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
    state_->flush();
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

QPainter& DeviceContext::painter()
{
    state_->flush();
    return state_->painter;
}

const QImage& DeviceContext::picture() const
{
    // Whoever looks at the picture sees every line drawn so far.
    state_->flush();
    return state_->image;
}
