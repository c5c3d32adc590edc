// nestiva_media_gen: draws the shell's pictures into a media folder.
//   nestiva_media_gen MEDIA_FOLDER
// Tool-bar buttons ("<name>-1/-2/-3.BMP", and "显示-1/-2.BMP"), the login
// dialog's background and buttons (res/), the contact icon (res/head.bmp),
// the two cursors (res/*.cur) and
// the library panel's skin (ui/).
// The pictures are committed; run this again only to redraw them.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The three looks are saved as the "-1", "-2" and "-3" pictures of each button.
enum class Look { Normal, Current, Unusable };

// top and bottom are the face's gradient ends, ink strokes the pictogram, and text colours the
// label.
struct Palette
{
    QColor top, bottom, ink, text;
};

Palette paletteOf(Look look)
{
    switch (look) {
    case Look::Current: return {QColor(90, 150, 230), QColor(30, 80, 170), QColor(255, 255, 255), QColor(255, 255, 255)};
    case Look::Unusable: return {QColor(236, 236, 236), QColor(214, 214, 214), QColor(170, 170, 170), QColor(160, 160, 160)};
    default: return {QColor(250, 250, 250), QColor(214, 224, 238), QColor(40, 70, 120), QColor(20, 30, 50)};
    }
}

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// Fills a triangle whose tip lies at tip, pointing along angleDeg with y downward, so 90 points
// down. Its base corners lie size back from the tip at 0.5 rad either side of the reverse
// direction. For example, tip (30,20), angle 0 and size 6 give corners near (24.73,22.88) and
// (24.73,17.12): a head pointing right. It is filled in the current pen colour.
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double size)
{
    const double a = angleDeg * M_PI / 180.0;
    QPointF left(tip.x() - size * std::cos(a - 0.5), tip.y() - size * std::sin(a - 0.5));
    QPointF right(tip.x() - size * std::cos(a + 0.5), tip.y() - size * std::sin(a + 0.5));
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(left);
    path.lineTo(right);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

// One pictogram per button, drawn into the box above the label.
Glyph glyphFor(int button)
{
    switch (button) {
    case 1: // draw the plan: walls and a pencil
        return [](QPainter& p, const QRectF& r) {
            // The right inset is wider, which leaves room for the pencil stroke beside the plan.
            QRectF plan = r.adjusted(4, 4, -10, -4);
            p.drawRect(plan);
            p.drawLine(QPointF(plan.center().x(), plan.top()), QPointF(plan.center().x(), plan.center().y()));
            p.drawLine(QPointF(r.right() - 12, r.bottom() - 2), QPointF(r.right(), r.top() + 6));
        };
    case 2: // build the rooms: a house
        return [](QPainter& p, const QRectF& r) {
            QPainterPath house;
            house.moveTo(r.center().x(), r.top() + 2);
            house.lineTo(r.right() - 4, r.center().y());
            house.lineTo(r.right() - 8, r.center().y());
            house.lineTo(r.right() - 8, r.bottom() - 2);
            house.lineTo(r.left() + 8, r.bottom() - 2);
            house.lineTo(r.left() + 8, r.center().y());
            house.lineTo(r.left() + 4, r.center().y());
            house.closeSubpath();
            p.drawPath(house);
            p.drawRect(QRectF(r.center().x() - 3, r.bottom() - 10, 6, 8));
        };
    case 3: // remove furniture: a chair crossed out
        return [](QPainter& p, const QRectF& r) {
            QRectF c = r.adjusted(10, 4, -10, -4);
            p.drawLine(c.topLeft(), QPointF(c.left(), c.bottom()));
            p.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.right(), c.center().y()));
            p.drawLine(QPointF(c.right(), c.center().y()), c.bottomRight());
            // The red pen stays set after this glyph, but buttonPicture sets the text pen before
            // drawing the label.
            QPen red(QColor(200, 30, 30), 3);
            p.setPen(red);
            p.drawLine(r.topLeft() + QPointF(6, 2), r.bottomRight() - QPointF(6, 2));
        };
    case 4: // print the screen: a printer
        return [](QPainter& p, const QRectF& r) {
            p.drawRect(QRectF(r.left() + 10, r.top() + 2, r.width() - 20, 8));
            p.drawRect(QRectF(r.left() + 4, r.top() + 10, r.width() - 8, r.height() - 16));
            p.drawRect(QRectF(r.left() + 10, r.bottom() - 8, r.width() - 20, 8));
        };
    case 5: // move furniture: four arrows
        return [](QPainter& p, const QRectF& r) {
            QPointF c = r.center();
            // Half the shorter side, less 2, keeps the tips inside the box; the 30 × 32 box gives
            // s = 13.
            const double s = std::min(r.width(), r.height()) / 2 - 2;
            p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
            arrowHead(p, QPointF(c.x() + s, c.y()), 0, 6);
            arrowHead(p, QPointF(c.x() - s, c.y()), 180, 6);
            arrowHead(p, QPointF(c.x(), c.y() + s), 90, 6);
            arrowHead(p, QPointF(c.x(), c.y() - s), -90, 6);
        };
    case 6: // rotate furniture: a turning arrow
        return [](QPainter& p, const QRectF& r) {
            QRectF c = QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22);
            // Angles are in sixteenths of a degree. The arc starts at 30° and runs 280°, which
            // leaves an 80° gap for the head.
            p.drawArc(c, 30 * 16, 280 * 16);
            arrowHead(p, QPointF(c.right() - 1, c.center().y() - 6), -80, 7);
        };
    case 7: // adjust the height: an up and down arrow over the floor
        return [](QPainter& p, const QRectF& r) {
            QPointF c = r.center();
            p.drawLine(QPointF(c.x(), r.top() + 2), QPointF(c.x(), r.bottom() - 4));
            arrowHead(p, QPointF(c.x(), r.top() + 2), -90, 7);
            arrowHead(p, QPointF(c.x(), r.bottom() - 4), 90, 7);
            p.drawLine(QPointF(r.left() + 6, r.bottom()), QPointF(r.right() - 6, r.bottom()));
        };
    case 8: // roam: a walking person
        return [](QPainter& p, const QRectF& r) {
            QPointF c = r.center();
            p.drawEllipse(QPointF(c.x(), r.top() + 4), 3.5, 3.5);
            p.drawLine(QPointF(c.x(), r.top() + 8), QPointF(c.x(), c.y() + 4));
            p.drawLine(QPointF(c.x(), c.y() + 4), QPointF(c.x() - 6, r.bottom()));
            p.drawLine(QPointF(c.x(), c.y() + 4), QPointF(c.x() + 6, r.bottom()));
            p.drawLine(QPointF(c.x() - 7, c.y() - 2), QPointF(c.x() + 7, c.y()));
        };
    case 9: // top view: an arrow down onto a plan
        return [](QPainter& p, const QRectF& r) {
            QPointF c = r.center();
            p.drawRect(QRectF(r.left() + 6, c.y() + 2, r.width() - 12, r.bottom() - c.y() - 2));
            p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), c.y()));
            arrowHead(p, QPointF(c.x(), c.y()), 90, 6);
        };
    case 10: // free view: an orbit around a point
        return [](QPainter& p, const QRectF& r) {
            p.drawEllipse(r.center(), r.width() / 2 - 3, r.height() / 4);
            // The brush fills only the centre dot and is reset, so the arrow head and later shapes
            // stay unfilled.
            p.setBrush(p.pen().color());
            p.drawEllipse(r.center(), 3, 3);
            p.setBrush(Qt::NoBrush);
            arrowHead(p, QPointF(r.right() - 3, r.center().y()), 90, 6);
        };
    case 11: // level view: an eye
        return [](QPainter& p, const QRectF& r) {
            QPainterPath eye;
            eye.moveTo(r.left() + 3, r.center().y());
            // Control points 4 px beyond the box's top and bottom give the eye its lens shape.
            eye.quadTo(r.center().x(), r.top() - 4, r.right() - 3, r.center().y());
            eye.quadTo(r.center().x(), r.bottom() + 4, r.left() + 3, r.center().y());
            p.drawPath(eye);
            p.drawEllipse(r.center(), 4, 4);
        };
    case 12: // product library: a globe
        return [](QPainter& p, const QRectF& r) {
            const double s = std::min(r.width(), r.height()) / 2 - 1;
            p.drawEllipse(r.center(), s, s);
            // An ellipse of the same height but narrower draws the meridian.
            p.drawEllipse(r.center(), s / 2.2, s);
            p.drawLine(QPointF(r.center().x() - s, r.center().y()), QPointF(r.center().x() + s, r.center().y()));
        };
    case 13: // undo
    case 14: // redo
        // button is captured to pick which end of the shared arc gets the head.
        return [button](QPainter& p, const QRectF& r) {
            QRectF c(r.center().x() - 10, r.center().y() - 8, 20, 20);
            // The arc covers 0° to 180°, the upper half; both heads point down at its ends.
            p.drawArc(c, 0, 180 * 16);
            if (button == 13)
                arrowHead(p, QPointF(c.left(), c.center().y() + 2), 90, 7);
            else
                arrowHead(p, QPointF(c.right(), c.center().y() + 2), 90, 7);
        };
    case 15: // sample rooms: a sofa
        return [](QPainter& p, const QRectF& r) {
            QRectF s = r.adjusted(4, 6, -4, -4);
            p.drawRect(QRectF(s.left(), s.top(), s.width(), s.height() / 2));
            // The seat sits under the back and is 2 px wider on each side.
            p.drawRect(QRectF(s.left() - 2, s.center().y(), s.width() + 4, s.height() / 2));
        };
    case 16: // search: a magnifier
        return [](QPainter& p, const QRectF& r) {
            // The lens moves up and left so the handle, reaching 13 px past its centre, stays in
            // the box.
            QPointF c = r.center() - QPointF(3, 3);
            p.drawEllipse(c, 8, 8);
            p.drawLine(c + QPointF(6, 6), c + QPointF(13, 13));
        };
    // Buttons 17 and above, or any unknown number, get a plain frame.
    default: // show/hide: corners of a screen
        return [](QPainter& p, const QRectF& r) {
            QRectF s = r.adjusted(2, 2, -2, -2);
            p.drawRect(s);
        };
    }
}

// The button's face: a top-to-bottom gradient of its look.
void fillButton(QPainter& p, const QRect& rect, const Palette& pal)
{
    // Antialiasing is set on the caller's painter, so it also covers the frame, the glyph and the
    // label drawn after this.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, rect.top(), 0, rect.bottom());
    fill.setColorAt(0, pal.top);
    fill.setColorAt(1, pal.bottom);
    p.fillRect(rect, fill);
}

QImage buttonPicture(int width, int button, const QString& label, Look look)
{
    // The height is always 64 px, matching rows 1 to 65 of ToolBarModel::geometry.
    QImage image(width, 64, QImage::Format_RGB32);
    const Palette pal = paletteOf(look);
    QPainter p(&image);
    fillButton(p, image.rect(), pal);
    p.setPen(QPen(look == Look::Current ? QColor(20, 50, 120) : QColor(170, 180, 195), 1));
    // The 0.5 offset puts the 1 px line on pixel centres, so it covers exactly the outermost
    // pixels.
    p.drawRect(QRectF(0.5, 0.5, width - 1, 63));
    p.setPen(QPen(pal.ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Below 40 px the glyph fills most of the height and no label is drawn.
    const bool narrow = width < 40;
    // A 30 × 32 box centred at the top ends at row 37, which leaves rows 41 to 61 for the label.
    QRectF box = narrow ? QRectF(4, 8, width - 8, 48) : QRectF(width / 2.0 - 15, 5, 30, 32);
    glyphFor(button)(p, box);
    if (!narrow) {
        QFont font("WenQuanYi Micro Hei");
        // The 54 px buttons get an 11 px label and the 63 px ones 12 px.
        font.setPixelSize(width < 60 ? 11 : 12);
        p.setFont(font);
        p.setPen(pal.text);
        p.drawText(QRectF(0, 41, width, 20), Qt::AlignCenter, label);
    }
    return image;
}

QImage showPicture(bool shown)
{
    // 25 px wide, the width geometry gives buttons 17 to 20.
    QImage image(25, 64, QImage::Format_RGB32);
    const Palette pal = paletteOf(shown ? Look::Current : Look::Normal);
    QPainter p(&image);
    fillButton(p, image.rect(), pal);
    p.setPen(QPen(pal.ink, 2));
    // Outward arrows to enter full screen, inward to leave it.
    const double c = 12.5;
    for (int dir : {-1, 1}) {
        // For dir -1, y0 = 26 and y1 = 10; for dir 1, y0 = 38 and y1 = 54. Not shown: heads at 10
        // (-90, up) and 54 (90, down) point out. Shown: heads at 26 (down) and 38 (up) point in.
        const double y0 = 32 + dir * 6, y1 = 32 + dir * 22;
        p.drawLine(QPointF(c, shown ? y1 : y0), QPointF(c, shown ? y0 : y1));
        arrowHead(p, QPointF(c, shown ? y0 : y1), shown ? -90 * dir : 90 * dir, 7);
    }
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(pal.text);
    p.drawText(QRectF(0, 23, 25, 18), Qt::AlignCenter, shown ? "还原" : "全屏");
    return image;
}

QImage loginButton(const QString& label, QColor colour, bool lit)
{
    // 70 × 28 px. lit draws the "-2" variant with a brighter gradient.
    QImage image(70, 28, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The panel colour fills the whole image first, so the corners outside the rounded rectangle
    // do not stay unset.
    image.fill(QColor(232, 238, 246));
    QLinearGradient fill(0, 0, 0, 28);
    // Lit goes from 140 % light to the base colour; unlit goes from 115 % light to 115 % dark.
    fill.setColorAt(0, lit ? colour.lighter(140) : colour.lighter(115));
    fill.setColorAt(1, lit ? colour : colour.darker(115));
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(150), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 69, 27), 6, 6);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 70, 28), Qt::AlignCenter, label);
    return image;
}

// The contact panel's icon: a head and shoulders.
QImage headPicture()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(125, 125, 125));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 110), 1.5));
    p.setBrush(QColor(120, 170, 230));
    // The body ellipse runs to row 51 of a 40 px image, so its lower part is clipped into
    // shoulders.
    p.drawEllipse(QRectF(4, 25, 32, 26));
    p.setBrush(QColor(245, 215, 185));
    p.drawEllipse(QRectF(12, 5, 16, 18));
    return image;
}

QImage loginBackground()
{
    QImage image(312, 200, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(46, 92, 160));
    sky.setColorAt(0.35, QColor(120, 160, 215));
    // Stops only 0.01 apart make a hard edge near row 70 (0.35 × 200) between the blue band and
    // the pale lower part.
    sky.setColorAt(0.36, QColor(232, 238, 246));
    sky.setColorAt(1, QColor(214, 224, 238));
    p.fillRect(image.rect(), sky);
    // A small house as the mark.
    p.setPen(QPen(Qt::white, 2));
    QPainterPath house;
    house.moveTo(30, 44);
    house.lineTo(48, 26);
    house.lineTo(66, 44);
    house.moveTo(34, 40);
    house.lineTo(34, 60);
    house.lineTo(62, 60);
    house.lineTo(62, 40);
    p.drawPath(house);
    QFont title("WenQuanYi Micro Hei");
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(78, 18, 230, 30), Qt::AlignLeft | Qt::AlignVCenter, "Nestiva 室内设计");
    QFont small("WenQuanYi Micro Hei");
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRectF(78, 46, 230, 18), Qt::AlignLeft | Qt::AlignVCenter, "登录协同设计服务器");
    QFont label("WenQuanYi Micro Hei");
    label.setPixelSize(14);
    p.setFont(label);
    p.setPen(QColor(20, 30, 50));
    p.drawText(QRectF(40, 84, 74, 22), Qt::AlignRight | Qt::AlignVCenter, "用户名:");
    p.drawText(QRectF(40, 116, 74, 22), Qt::AlignRight | Qt::AlignVCenter, "密  码:");
    return image;
}

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
// The low half goes first, so the four bytes come out little-endian.
void put32(QByteArray& b, int v)
{
    put16(b, v & 0xffff);
    put16(b, (v >> 16) & 0xffff);
}

// A 32 x 32 cursor file (32-bit colour with an AND mask) with its hot spot.
bool writeCursor(const QString& path, const QImage& picture, int hotX, int hotY)
{
    // ARGB32 makes pixel() carry alpha, which the mask below reads.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray dib;
    // A 40-byte bitmap info header. Its height is 64 because an icon bitmap counts the colour rows
    // and the mask rows together. It has one plane, 32 bits per pixel, and six zero fields after
    // them.
    put32(dib, 40);
    put32(dib, 32);
    put32(dib, 64); // colour and mask
    put16(dib, 1);
    put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    // Rows go bottom-up, as bitmaps store them. Each pixel is written little-endian, which gives
    // bytes in blue, green, red, alpha order.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
            put32(dib, static_cast<int>(image.pixel(x, y)));
    // The AND mask has one bit per pixel, with the leftmost pixel in the top bit, set where alpha
    // is below 128. A row is exactly 4 bytes, so no padding is needed.
    for (int y = 31; y >= 0; --y) {
        quint32 bits = 0;
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y)) < 128)
                bits |= 1u << (31 - x);
        dib.append(char(bits >> 24));
        dib.append(char(bits >> 16));
        dib.append(char(bits >> 8));
        dib.append(char(bits));
    }
    QByteArray file;
    // The directory header: reserved 0, type 2 for a cursor, one image.
    put16(file, 0);
    put16(file, 2);
    put16(file, 1);
    // The directory entry: 32 × 32, no palette, a reserved byte. The hot spot takes the place of
    // planes and bit count.
    file.append(char(32));
    file.append(char(32));
    file.append(char(0));
    file.append(char(0));
    put16(file, hotX);
    put16(file, hotY);
    put32(file, dib.size());
    // The bitmap starts after the 6-byte header and the 16-byte entry.
    put32(file, 6 + 16);
    file.append(dib);
    QFile out(path);
    // True only when the whole file has been written.
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

QImage rotateCursor(bool filled)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each stroke is drawn twice, first white and 5 px wide, then black and 2.5 px on top, so the
    // outline shows on both light and dark scenes. arrowHead fills with each pen colour in turn.
    for (const auto& [colour, width] : {std::pair<QColor, double>{Qt::white, 5}, {Qt::black, 2.5}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6, 6, 20, 20), 40 * 16, 280 * 16);
        arrowHead(p, QPointF(24, 9), -70, 7);
    }
    // Only rotate1.cur has the centre dot.
    if (filled) {
        p.setBrush(Qt::black);
        p.setPen(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3, 3);
    }
    return image;
}

bool save(const QImage& image, const QString& path)
{
    // The data is always BMP, whatever extension the path has; a failure is reported on stderr.
    if (!image.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// The library panel's skin (media/ui.cfg): a button face with its label, raised or pressed.
QImage skinButton(const QSize& size, const QString& label, bool pressed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, pressed ? QColor(70, 110, 170) : QColor(236, 242, 250));
    g.setColorAt(1, pressed ? QColor(40, 80, 140) : QColor(196, 212, 234));
    p.fillRect(image.rect(), g);
    p.setPen(pressed ? QColor(30, 50, 90) : QColor(120, 140, 170));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    QFont font = p.font();
    // The text is 10 px shorter than the face: 13 px on a 23 px button and 10 px on a 20 px one.
    font.setPixelSize(size.height() - 10);
    p.setFont(font);
    p.setPen(pressed ? QColor(255, 255, 255) : QColor(30, 50, 90));
    p.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

// The panel's background, tiled: a soft vertical shade with fine lines.
QImage skinBackground()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Every eighth diagonal ((x + y) % 8 == 0) is 6 darker. That gives (220,224,232) on
            // the lines and (226,230,238) elsewhere.
            const int shade = 226 + ((x + y) % 8 == 0 ? -6 : 0);
            image.setPixel(x, y, qRgb(shade, shade + 4, shade + 12 > 255 ? 255 : shade + 12));
        }
    return image;
}

bool drawSkin(const QString& media)
{
    QDir().mkpath(media + "/ui");
    // Each key gives two files, "<key>Normal.png" raised and "<key>Press.png" pressed.
    const struct { const char* key; QSize size; const char* label; } buttons[] = {
        {"BrowserButton", {100, 23}, "浏览产品库"}, {"HideButton", {33, 23}, "隐藏"},
        {"ShowButton", {33, 23}, "显示"},           {"AddModelButton", {26, 20}, "+"},
        {"NextButton", {52, 23}, "下一页"},          {"PreButton", {52, 23}, "上一页"}};
    bool ok = save(skinBackground(), media + "/ui/LeftBarBack.png");
    for (const auto& b : buttons) {
        // &= keeps the loop going after a failed save, so every file is still tried.
        ok &= save(skinButton(b.size, QString::fromUtf8(b.label), false), media + "/ui/" + b.key + "Normal.png");
        ok &= save(skinButton(b.size, QString::fromUtf8(b.label), true), media + "/ui/" + b.key + "Press.png");
    }
    return ok;
}

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, while failed writes give 1 below.
    if (argc != 2) {
        std::fprintf(stderr, "usage: nestiva_media_gen MEDIA_FOLDER\n");
        return 2;
    }
    // Set before QGuiApplication is built, so painting and fonts work without a display. It
    // replaces any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString media = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(media + "/res");
    // These must match ToolBarModel's picture names in the same order, since pictures() loads
    // "<name>-1/-2/-3.BMP" from them.
    const char* names[] = {"绘制房型", "生成房间", "删除家具", "打印屏幕", "移动家具", "旋转家具",
                           "调节高度", "漫游场景", "俯视场景", "自由视角", "平视场景", "产品库",
                           "撤销",     "恢复",     "样板间",   "搜索"};
    bool ok = true;
    for (int n = 1; n <= 16; ++n) {
        // Widths match geometry: 63 px for buttons 1 to 12 and 54 px for 13 to 16.
        const int width = n <= 12 ? 63 : 54;
        const QString name = QString::fromUtf8(names[n - 1]);
        // -1 is normal, -2 current and -3 unusable, as ToolBarModel::pictures picks them.
        ok &= save(buttonPicture(width, n, name, Look::Normal), media + "/" + name + "-1.BMP");
        ok &= save(buttonPicture(width, n, name, Look::Current), media + "/" + name + "-2.BMP");
        ok &= save(buttonPicture(width, n, name, Look::Unusable), media + "/" + name + "-3.BMP");
    }
    // pictures() shows "-1" while the flag is off and "-2" for every state once it is on.
    ok &= save(showPicture(false), media + "/显示-1.BMP");
    ok &= save(showPicture(true), media + "/显示-2.BMP");
    ok &= save(loginBackground(), media + "/res/logDlg.bmp");
    ok &= save(headPicture(), media + "/res/head.bmp");
    const struct { const char* file; const char* label; QColor colour; } logins[] = {
        {"登陆", "登 录", QColor(40, 140, 70)}, {"退出", "退 出", QColor(190, 60, 50)}, {"注册", "注 册", QColor(40, 100, 190)}};
    for (const auto& b : logins) {
        ok &= save(loginButton(b.label, b.colour, false), media + "/res/" + b.file + "-1.BMP");
        ok &= save(loginButton(b.label, b.colour, true), media + "/res/" + b.file + "-2.BMP");
    }
    // Both cursors put the hot spot at the centre, (16,16), of the 32 × 32 picture.
    ok &= writeCursor(media + "/res/rotate1.cur", rotateCursor(true), 16, 16);
    ok &= writeCursor(media + "/res/rotate.cur", rotateCursor(false), 16, 16);
    ok &= drawSkin(media);
    return ok ? 0 : 1;
}
