#pragma once
// Draws a DXF drawing through the view into a PNG picture, fitted with a
// margin onto a white background.

#include <ostream>
#include <string>

namespace dxfrender {

struct Result {
    bool ok = false;
    std::string message;   // the reason when not ok
    std::size_t layers = 0;
    std::size_t entities = 0;
    int width = 0;
    int height = 0;
};

Result render(const std::string& dxfPath, const std::string& pngPath, int width = 1600, int height = 1200);

} // namespace dxfrender
