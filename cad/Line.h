#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// A straight segment.
class Line : public Entity {
public:
    Line(double sx, double sy, double sz, double ex, double ey, double ez, const std::string& name, int type,
         Block* block, const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    // The pen draw() uses.
    Rgb drawColour() const;
    // Drawn straight from its window geometry (not through an INSERT).
    bool isPlain() const { return !inInsert(); }

    const Vector2& getStartPoint() const { return mStart; }
    const Vector2& getEndPoint() const { return mEnd; }
    // Window geometry from the last adjustPosition (View::draw maps plain
    // lines itself and leaves these as they were).
    const Vector2& getWindowStart() const { return mWindowStart; }
    const Vector2& getWindowEnd() const { return mWindowEnd; }

private:
    static int mHighlightCounter;
    Vector2 mStart, mEnd;
    Vector2 mWindowStart, mWindowEnd;
};

} // namespace VorIRI
