// dxf_dump FILE: prints the version, extents, tables, blocks and entity
// counts of a DXF drawing; exits 1 when the file cannot be loaded.

#include "tools/dxf_dump/DxfDump.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dxf_dump FILE\n";
        return 2;
    }
    return dxfdump::dump(argv[1], std::cout, std::cerr, false) ? 0 : 1;
}
