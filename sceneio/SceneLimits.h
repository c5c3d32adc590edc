#pragma once

#include <cstddef>

namespace Daz {

// What a scene may hold. A scene document beyond the first two is refused
// whole. The collaboration server's limit for a shared scene is the same
// number, so that every scene it takes is one each client opens.
constexpr std::size_t kMaxModelsPerScene = 20000;
constexpr std::size_t kMaxEntitiesPerNode = 16;

// Where a model may stand: coordinates within +-kMaxCoordinate, a uniform
// scale above 0 and at most kMaxScale (the bounds the server holds models
// to). A stored node beyond them is not placed but kept, and saved back as
// it was.
constexpr float kMaxCoordinate = 1e6f;
constexpr float kMaxScale = 1000.0f;

} // namespace Daz
