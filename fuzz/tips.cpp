// tips.dat: any bytes give tips without a crash.
#include "app/ToolTips.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ToolTips tips;
    tips.parse(in);
    for (int i = -1; i <= ToolTips::kTips; ++i)
        (void)tips.tip(i);
    return 0;
}
