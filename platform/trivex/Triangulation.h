#pragma once

#include "platform/trivex/Vector2.h"

#include <map>
#include <vector>

namespace Trivex {

/// Index lists of a polygon: key 0 is the outer boundary, keys 1, 2, ... are
/// holes. Each list indexes the point list and is closed (last repeats first).
using HoleLists = std::map<int, std::vector<int>>;

/// Triangulates a polygon with holes.
///
/// Out points are exact copies of input points, each distinct point once;
/// out indices come in triples, one triangle each, turning the same way as
/// the outer boundary. Boundaries and holes may turn either way; repeated
/// points, holes touching each other or the outer boundary are tolerated.
/// Indices outside the point list are skipped. Returns false when the outer
/// boundary is degenerate (fewer than three distinct points or no area) or
/// when a list referred to a point that does not exist.
bool triangulationPolygon(const std::vector<Vector2>& points, HoleLists& holeLists,
                          std::vector<Vector2>& outPoints, std::vector<int>& outIndices);

} // namespace Trivex
