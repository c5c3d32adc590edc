// resourceMag.txt: any bytes load or are refused without a crash; a registry
// that loads saves to the same text it would load again.
#include "fuzz/FuzzSupport.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "resourceMag.txt");
    ResourceRegistry reg;
    if (!reg.load(path))
        return 0;
    (void)reg.getDescFile("a");
    if (!reg.save("copy.txt"))
        return 0;
    ResourceRegistry back;
    if (!back.load("copy.txt"))
        std::abort(); // a saved registry must load
    return 0;
}
