// dxf_render FILE OUT.png: draws a DXF drawing into a PNG picture; exits 1
// when the file cannot be loaded or the picture not written.

#include "tools/dxf_render/DxfRender.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: dxf_render FILE OUT.png\n";
        return 2;
    }
    const dxfrender::Result r = dxfrender::render(argv[1], argv[2]);
    if (!r.ok) {
        std::cerr << "dxf_render: cannot render " << argv[1] << ": " << r.message << '\n';
        return 1;
    }
    std::cout << "rendered " << argv[1] << ": " << r.layers << " layers, " << r.entities << " entities, " << r.width
              << "x" << r.height << " -> " << argv[2] << '\n';
    return 0;
}
