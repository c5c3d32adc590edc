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

    // The same for a mesh file's bytes. The bytes are checked first (see
    // MeshCheck); with `isolated` set the engine then reads them once in a
    // child process, so that an engine that aborts, crashes or takes longer
    // than `readSeconds` on them fails the read instead of the program.
    static bool readMaterialNamesFrom(const std::string& bytes, std::vector<std::string>& names,
                                      std::string& error, bool isolated = true);

    // Longest time the engine may take to read one mesh.
    static constexpr int readSeconds = 5;

    // Reads the mesh in `source`, gives submesh i the material name
    // newNames[i] and writes the mesh in native byte order to `target`.
    static bool writeRenamed(const std::string& source, const std::vector<std::string>& newNames,
                             const std::string& target, std::string& error);
};

} // namespace Reda
