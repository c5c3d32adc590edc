#pragma once
// One INSERT level of a transform stack (outermost INSERT first).

namespace VorIRI {

struct TransParam {
    double insertX = 0.0;   // drawing units; the first level's becomes a world point
    double insertY = 0.0;
    double scaleX = 1.0;    // never negative: the sign is kept apart
    double scaleY = 1.0;
    double rotation = 0.0;  // degrees
    double signX = 1.0;
    double signY = 1.0;
};

} // namespace VorIRI
