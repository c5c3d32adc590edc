#pragma once
// A canvas that records every call, for tests and for measuring what a
// drawing would cover.

#include "cad/Canvas.h"

#include <string>
#include <vector>

namespace VorIRI {

class RecordingCanvas : public Canvas {
public:
    struct Call {
        std::string op;               // "pen", "transform", "reset", "line", "lines", "polygon", "arc", "arcI", "pixel"
        std::vector<double> args;     // numbers in call order
        std::vector<CanvasPoint> points;
        Rgb colour;
        CanvasMatrix matrix;
    };

    void setPen(const Rgb& colour, double width) override;
    void setTransform(const CanvasMatrix& matrix) override;
    void resetTransform() override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawLines(const std::vector<CanvasPoint>& points) override;
    void drawPolygon(const std::vector<CanvasPoint>& points) override;
    void drawArc(double x, double y, double width, double height, double start, double sweep) override;
    void drawArcI(int x, int y, int width, int height, double start, double sweep) override;
    void setPixel(int x, int y, const Rgb& colour) override;

    const std::vector<Call>& calls() const { return mCalls; }
    // Only the drawing calls (no pen or transform changes).
    std::vector<Call> shapes() const;
    void clear() { mCalls.clear(); }

private:
    void record(Call call);

    std::vector<Call> mCalls;
    Rgb mPen;
    CanvasMatrix mMatrix;
};

} // namespace VorIRI
