#pragma once
// The peer for the triangulation benchmark: the open ear-clipping library's
// Python binding (Debian python3-mapbox-earcut), run as a child process on
// the same polygons in the same run.

#include "platform/trivex/Triangulation.h"

#include <string>
#include <vector>

namespace trivexbench {

struct BenchPolygon {
    std::vector<Trivex::Vector2> points;   // outer ring, then each hole, open
    std::vector<int> ringEnds;             // end offset of each ring in points
    Trivex::HoleLists lists;               // the same rings for Trivex (closed)
};

// Microseconds per call of the peer for each polygon (the call minus an
// empty call), best of a few rounds, and the area its triangles cover; an
// empty vector when the peer cannot be run (not installed).
struct PeerFigures {
    std::vector<double> micros;
    std::vector<double> areas;
    std::string why;   // why it could not run
};
PeerFigures timePeer(const std::vector<BenchPolygon>& polygons);

} // namespace trivexbench
