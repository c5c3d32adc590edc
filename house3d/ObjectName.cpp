/*
 * Builds and parses the '/'-path names of house objects. The builders join a fixed prefix with
 * numeric ids. split, join and toInt take a loaded name apart again.
 */
#include "house3d/ObjectName.h"

#include <cctype>
#include <climits>

namespace HOUSE3D {

std::vector<std::string> ObjectName::split(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Each '/' closes one part, so "a//b/" gives "a", "", "b" and a last "", and an empty name
        // gives one empty part.
        const size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(name.substr(start));
            return parts;
        }
        parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
}

std::string ObjectName::join(const std::vector<std::string>& parts, size_t first, size_t count)
{
    std::string out;
    // Stops after count parts or at the end of parts, whichever comes first; a first past the end
    // gives an empty string.
    for (size_t i = first; i < first + count && i < parts.size(); ++i) {
        if (i > first)
            out += '/';
        out += parts[i];
    }
    return out;
}

int ObjectName::toInt(const std::string& part)
{
    size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i])))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    long long v = 0;
    // Reading stops at the first non-digit, so " -12ab" gives -12; the check inside the loop keeps
    // v within long long.
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
        v = v * 10 + (part[i] - '0');
        if (v > INT_MAX)
            return 0; // out of range reads as no number
    }
    return static_cast<int>(negative ? -v : v);
}

std::string ObjectName::wallMesh(int wallId, int faceIndex)
{
    return "0/wall/" + std::to_string(wallId) + "/wallmesh/" + std::to_string(faceIndex);
}

std::string ObjectName::panel(int wallId, int faceIndex, int panelIndex)
{
    return wallMesh(wallId, faceIndex) + "/bgwallmesh/" + std::to_string(panelIndex);
}

std::string ObjectName::edgeMesh(int wallId, int edgeNumber)
{
    return "0/wall/" + std::to_string(wallId) + "/edgemesh/" + std::to_string(edgeNumber);
}

std::string ObjectName::edgeSubMesh(const std::string& edgeMeshName, int faceNumber)
{
    return edgeMeshName + "/edgesubmesh/" + std::to_string(faceNumber);
}

std::string ObjectName::floor(int roomId)
{
    return "0/room/" + std::to_string(roomId) + "/groundmesh/0";
}

std::string ObjectName::ceiling(int roomId)
{
    return "0/room/" + std::to_string(roomId) + "/roofmesh/0";
}

} // namespace HOUSE3D
