#pragma once
// A canvas over an active QPainter (the plan's picture, an image or a
// widget). The painter's own state is saved and restored around it.
// Consecutive lines with one pen and transform reach the painter as one call
// (a large drawing is mostly lines of one layer's colour), written straight
// into the picture where LineRaster can, and a pen equal to the one set is
// not set again; what is drawn is the same.

#include "cad/Canvas.h"

#include <QLine>
#include <QVector>

class QPainter;

namespace VorIRI {

class QPainterCanvas : public Canvas {
public:
    explicit QPainterCanvas(QPainter& painter);
    ~QPainterCanvas() override;
    QPainterCanvas(const QPainterCanvas&) = delete;
    QPainterCanvas& operator=(const QPainterCanvas&) = delete;

    void setPen(const Rgb& colour, double width) override;
    void setTransform(const CanvasMatrix& matrix) override;
    void resetTransform() override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawLines(const std::vector<CanvasPoint>& points) override;
    void drawPolygon(const std::vector<CanvasPoint>& points) override;
    void drawArc(double x, double y, double width, double height, double start, double sweep) override;
    void drawArcI(int x, int y, int width, int height, double start, double sweep) override;
    void setPixel(int x, int y, const Rgb& colour) override;
    // The painter's clip, or its device, under a translation at most.
    bool visibleArea(double& left, double& top, double& right, double& bottom) const override;

private:
    // Hands the gathered lines to the painter.
    void flush();

    QPainter& mPainter;
    QVector<QLine> mLines;
    bool mHasPen = false;
    Rgb mPenColour;
    double mPenWidth = 0;
};

} // namespace VorIRI
