// Configuration files: the same bytes read as a Main.cfg list (whose named
// files are read in turn) and as a section file; neither crashes.
#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "Main.cfg");
    ConfigFile file("lightSet", path);
    (void)file.getSection("Setting");
    ConfigManager manager(path);
    (void)manager.getConfigs("lightSet");
    return 0;
}
