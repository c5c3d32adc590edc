#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// One pixel at a point; the conversion never makes points.
class Point : public Entity {
public:
    Point(double x, double y, double z, const std::string& name, int type, Block* block,
          const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    const Vector2& getPoint() const { return mPoint; }

private:
    static int mHighlightCounter;
    Vector2 mPoint;
    Vector2 mWindowPoint{-1.0, -1.0};
};

} // namespace VorIRI
