/*
 * Declares an elliptic-arc entity that keeps its centre and major-axis end as model points, its
 * minor-to-major ratio and its start and end parameters. It also keeps the window points that the
 * last adjustPosition computed.
 */
#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// An elliptic arc from start to end parameter (radians) about its centre.
class Ellipse : public Entity {
public:
    Ellipse(double cx, double cy, double cz, double mx, double my, double mz, double ratio, double start, double end,
            const std::string& name, int type, Block* block, const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    const Vector2& getCenter() const { return mCentre2; }
    const Vector2& getMajorEnd() const { return mMajorEnd; }
    double getRadio() const { return mRatio; }
    double getStartAngle() const { return mStart; }
    double getEndAngle() const { return mEnd; }
    double getAxisAngle() const { return mAxisAngle; }

private:
    // Shared by every ellipse; its low byte sets the second and third parts of the highlight pen.
    static int mHighlightCounter;
    Vector2 mCentre2;
    Vector2 mMajorEnd;
    double mRatio = 1.0;
    double mStart = 0.0;
    double mEnd = 0.0;
    double mAxisAngle = 0.0;   // degrees, clockwise on the y-down window
    // Set by adjustPosition; draw reads them only for an ellipse outside an INSERT.
    Vector2 mWindowCentre;
    Vector2 mWindowMajorEnd;
};

} // namespace VorIRI
