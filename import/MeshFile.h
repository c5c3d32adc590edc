#pragma once

#include <string>
#include <vector>

namespace Reda {

// Mesh files through the engine: reads a mesh's submesh material names, and
// writes a copy of a mesh with its submeshes' materials renamed. Borrows the
// running engine (a root with hardware buffers, with or without a render
// system); its owner starts it first.
class MeshFile {
public:
    // The engine mesh every read goes into (released first, so each read starts fresh).
    static const char* const tempMeshName;

    // True when an engine root and a hardware buffer manager run; false
    // (with `error`) otherwise.
    static bool engineRunning(std::string& error);

    // The material name of every submesh of the mesh in `path`, in order.
    // False (with `error`) when the file cannot be opened or read as a mesh.
    static bool readMaterialNames(const std::string& path, std::vector<std::string>& names,
                                  std::string& error);

    // Reads the mesh in `source`, gives submesh i the material name
    // newNames[i] and writes the mesh in native byte order to `target`.
    static bool writeRenamed(const std::string& source, const std::vector<std::string>& newNames,
                             const std::string& target, std::string& error);
};

} // namespace Reda
