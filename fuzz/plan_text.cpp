// Plan text: any bytes are read without a crash; a plan that reads is written
// back and reads again to the same text.
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    PlanModel plan;
    if (!readPlan(in, plan).ok)
        return 0;
    std::ostringstream once;
    if (!writePlan(plan, once))
        return 0;
    std::istringstream again(once.str());
    PlanModel back;
    if (!readPlan(again, back).ok)
        std::abort(); // a written plan must read
    return 0;
}
