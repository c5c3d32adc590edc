/*
 * Turns the bake dialog's values into what the baker reads: a size index becomes the texel count
 * of a light-map side, and the fields become a map of named strings.
 */
#include "scene3d/BakeParameters.h"

#include <OgreStringConverter.h>

int BakeParameters::sizeOfIndex(int index)
{
    if (index < 0)
        index = 0;
    if (index >= kSizeCount)
        index = kSizeCount - 1;
    // The index is clamped to 0 to 6 first. Index 0 gives 1 << 4 = 16, the default 3 gives 128,
    // and 6 or more gives 1024.
    return 1 << (index + 4);
}

std::map<std::string, std::string> BakeParameters::makeParamMap() const
{
    using Ogre::StringConverter;
    std::map<std::string, std::string> m;
    m["Width"] = StringConverter::toString(sizeOfIndex(sizeIndex));
    // Float fields are written with a precision of 6.
    m["MaxD"] = StringConverter::toString(hemisphereRadius, 6);
    m["CircleDiv"] = StringConverter::toString(circleDivisions);
    m["ArcDiv"] = StringConverter::toString(arcDivisions);
    m["IGK"] = StringConverter::toString(globalFactor, 6);
    m["AOK"] = StringConverter::toString(obscuranceFactor, 6);
    m["CorrSize"] = StringConverter::toString(correctionPixels, 6);
    m["ThreadCount"] = "3";
    return m;
}
