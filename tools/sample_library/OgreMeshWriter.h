#pragma once

#include "tools/sample_library/ModelGeometry.h"

#include <string>
#include <vector>

// Writes a model as an engine mesh file, one submesh per material, with the
// running engine (started headless by the caller). Each material is made in the engine before its submesh
// names it (the engine drops unknown names). False with `error` on failure.
bool writeOgreMesh(const ModelGeometry& model, const std::vector<std::string>& materialNames,
                   const std::string& path, std::string& error);
