/*
 * Declares an arc entity that keeps its centre, radius and angles in model coordinates and a
 * second centre and radius in window coordinates. Both adjustPosition overloads fill the window
 * values.
 */
#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// A circular arc, counter-clockwise from start to end angle (degrees).
class Arc : public Entity {
public:
    Arc(double cx, double cy, double cz, double radius, double startAngle, double endAngle, const std::string& name,
        int type, Block* block, const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    const Vector2& getCenter() const { return mCentre2; }
    double getRadius() const { return mRadius; }
    double getStartAngle() const { return mStartAngle; }
    double getEndAngle() const { return mEndAngle; }

private:
    // Model coordinates, as toModel produced them from the DXF centre.
    Vector2 mCentre2;
    double mRadius = 0.0;
    // After construction this is at most mEndAngle; it may be negative.
    double mStartAngle = 0.0;
    double mEndAngle = 0.0;
    // Valid only after an adjustPosition call outside an insert.
    Vector2 mWindowCentre;
    double mWindowRadius = 0.0;
};

} // namespace VorIRI
