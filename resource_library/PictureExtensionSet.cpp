/*
 * Holds the extensions whose files a package stores unchanged, and decides this per path.
 */
#include "resource_library/PictureExtensionSet.h"

PictureExtensionSet& PictureExtensionSet::getInstance()
{
    static PictureExtensionSet set;
    return set;
}

PictureExtensionSet::PictureExtensionSet() : extensions{"jpg", "jpeg", "png"} {}

std::string PictureExtensionSet::extensionOf(const std::string& path)
{
    // For "a.thumb.PNG" this yields "PNG", which the set does not contain.
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool PictureExtensionSet::isRaw(const std::string& path) const
{
    return storeRaw && extensions.count(extensionOf(path)) != 0;
}
