/*
 * Declares a circle entity that keeps its centre and radius in model coordinates and a second
 * centre and radius in window coordinates, which the adjustPosition overloads fill.
 */
#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// A full circle.
class Circle : public Entity {
public:
    Circle(double cx, double cy, double cz, double radius, const std::string& name, int type, Block* block,
           const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    const Vector2& getCenter() const { return mCentre2; }
    double getRadius() const { return mRadius; }
    // Meaningful only after adjustPosition has run outside an insert.
    double getWindowRadius() const { return mWindowRadius; }
    const Vector2& getWindowCenter() const { return mWindowCentre; }

private:
    // One value for every circle, used for the pen colour of circles outside inserts.
    static int mHighlightCounter;
    Vector2 mCentre2;
    double mRadius = 0.0;
    Vector2 mWindowCentre;
    double mWindowRadius = 0.0;
};

} // namespace VorIRI
