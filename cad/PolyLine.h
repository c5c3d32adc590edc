/*
 * Declares the polyline entity: its model vertices, their window projections and a status word
 * whose bit 0 marks it closed.
 */
#pragma once

#include "cad/Entity.h"
#include "cad/Vector3.h"

namespace VorIRI {

// A polyline of straight segments, open or closed (status bit 0).
class PolyLine : public Entity {
public:
    PolyLine(const std::string& name, int type, Block* block, const std::vector<TransParam>& stack);

    void draw(Canvas& canvas) override;
    void adjustPosition(int, int) override;
    void adjustPosition(int, int height, double originX, double originY, double scale) override;

    void addPoint(const Vector3& point);
    // Returns a copy of the vertex list, not a reference.
    std::vector<Vector2> getPoints() const { return mPoints; }
    int getStatus() const { return mStatus; }
    void setStatus(int status) { mStatus = status; }
    // Any status with bit 0 set, such as 1 or 3, is closed.
    bool isClosed() const { return (mStatus & 1) != 0; }

protected:
    Vector2 getPoint(const Vector3& point) const;

private:
    static int mHighlightCounter;
    std::vector<Vector2> mPoints;
    std::vector<Vector2> mWindowPoints;
    int mStatus = 0;
};

} // namespace VorIRI
