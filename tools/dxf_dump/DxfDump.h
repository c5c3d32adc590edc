#pragma once
// Writes a readable summary of a DXF file as the engine reads it: version,
// extents, tables, blocks and the entity names met in ENTITIES.

#include <ostream>
#include <string>

namespace dxfdump {

// Returns false (and writes the reason to err) when the file cannot be loaded.
// release false leaves the drawing to the end of the process, which gives
// its memory back in one piece (the tool ends right after the dump).
bool dump(const std::string& path, std::ostream& out, std::ostream& err, bool release = true);

} // namespace dxfdump
