#pragma once

#include <string>
#include <vector>

namespace HOUSE3D {

/// The '/'-path names of house objects: built from parts, split back into
/// parts when a saved house is loaded.
class ObjectName {
public:
    /// Splits at every '/'; an empty part between two '/' stays a part.
    static std::vector<std::string> split(const std::string& name);
    /// Joins parts with '/'.
    static std::string join(const std::vector<std::string>& parts, size_t first, size_t count);
    /// A numeric part: its leading digits (with an optional sign), 0 when
    /// it does not start with a number.
    static int toInt(const std::string& part);

    static std::string wallMesh(int wallId, int faceIndex);
    static std::string panel(int wallId, int faceIndex, int panelIndex);
    static std::string edgeMesh(int wallId, int edgeNumber);
    static std::string edgeSubMesh(const std::string& edgeMeshName, int faceNumber);
    static std::string floor(int roomId);
    static std::string ceiling(int roomId);
};

} // namespace HOUSE3D
