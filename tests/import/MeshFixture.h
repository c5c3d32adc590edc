#pragma once

#include <string>
#include <vector>

// Writes a small engine mesh to `path`: one triangle per submesh, submesh i
// using the material materials[i]. No material stays known to the engine
// afterwards, as for a mesh that comes from outside. Throws on failure.
void writeFixtureMesh(const std::string& path, const std::vector<std::string>& materials);
