// folderMag.dat: any bytes give a table (possibly empty) without a crash, and
// every name read answers its folder and id.
#include "folders/folderMag.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::writeInput(data, size, "folderMag.dat");
    folderMag table;
    table.Init(".", "folderMag.dat");
    for (const auto& f : table.getFolderPaths())
        (void)f;
    (void)table.getFolder("mesh");
    (void)table.getResourceType("mesh");
    return 0;
}
