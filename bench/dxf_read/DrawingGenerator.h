#pragma once
// Writes DXF drawings of a chosen size for the benchmark: a header, line
// type and layer tables, 254 blocks, and an ENTITIES section of lines,
// arcs, 1,000-vertex polylines and about 1,000 INSERTs per megabyte.

#include <cstddef>
#include <string>

namespace dxfbench {

struct GeneratedDrawing {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    std::size_t arcs = 0;
    std::size_t polylines = 0;
    std::size_t inserts = 0;
};

// eol is "\r\n" or "\n". Returns what was written.
GeneratedDrawing generateDrawing(const std::string& path, std::size_t targetBytes, const std::string& eol);

} // namespace dxfbench
