// Plan text through the whole house build: any bytes that read as a plan are
// built into a house (walls, rooms, normals, meshes) and written into a house
// description, without a crash and without a value converted to a type it
// does not fit (the fuzz build checks float-to-integer conversions).
#include "house3d/CHouse.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/win/MessageBox.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The house reports its inner inconsistencies in boxes; none is shown here.
    static const bool quiet = [] {
        win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
        return true;
    }();
    (void)quiet;

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    PlanModel plan;
    if (!readPlan(in, plan).ok)
        return 0; // refused whole, as the program refuses the file
    rebuildWallOutlines(plan);

    HOUSE3D::CHouse house(plan, plan.outlines());
    house.buildFromPlan();
    Tessel::HouseSceneInfo description;
    house.getSceneInfo(description);
    return 0;
}
