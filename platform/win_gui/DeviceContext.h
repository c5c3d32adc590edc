#pragma once

#include <memory>
#include <string>

class QImage;
class QLine;
class QPainter;

// A colour as red, green and blue, 0..255.
struct DcColour
{
    int r = 0;
    int g = 0;
    int b = 0;
};

enum class DcPenStyle
{
    Solid,
    Dash,
};

// Draws `count` lines with the painter's pen (solid, one pixel). One put in
// place of the painter's own must put the very pixels the painter would.
using DcLineWriter = void (*)(QPainter& painter, const QLine* lines, int count);

// A small GDI-like device context over a QPainter on a picture. It starts
// with a black 1-pixel pen, a white brush and the default font; lines are
// cosmetic and not antialiased, and text is drawn from its top-left corner in
// black on an opaque white background, as a window's device context does.
class DeviceContext
{
public:
    explicit DeviceContext(QImage& picture);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    int width() const;
    int height() const;

    // Fills the whole picture.
    void fill(DcColour colour);
    void selectPen(DcColour colour, DcPenStyle style = DcPenStyle::Solid);
    void drawLine(int x1, int y1, int x2, int y2);
    // The ellipse inside the box, outlined with the pen and filled with the brush.
    void ellipse(int left, int top, int right, int bottom);
    // A font `height` pixels high whose average character is `width` pixels
    // wide; the escapement turns the text counter-clockwise on screen, in
    // tenths of a degree.
    void selectFont(int height, int width, int weight, int escapement);
    // UTF-8 text with its top-left corner at (x, y), turned by the escapement.
    void textOut(int x, int y, const std::string& text);

    // Lines of a solid pen go to `writer` in batches (none: the painter).
    void setLineWriter(DcLineWriter writer);

    // The painter, for drawing code that has its own canvas over it.
    QPainter& painter();
    // The picture drawn on.
    const QImage& picture() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
