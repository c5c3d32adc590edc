#pragma once

#include "platform/tessel/SubMeshData.h"

namespace Tessel {

// One render record of a stored house, as the resource library sees it: the
// same record as a house description's SubMeshData.
using RenderData = SubMeshData;

} // namespace Tessel
